// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time tool: renders the SVG scenes to the JPEG pictures the program reads.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextStream>

static QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// QSvgRenderer follows references to files on disk; a scene must draw only what it holds
// itself, so that a build never picks up a stray picture from the machine it runs on.
static QString externalReference(const QByteArray &svg)
{
    static const QRegularExpression href(QStringLiteral("href\\s*=\\s*[\"']([^\"']*)[\"']"));
    auto it = href.globalMatch(QString::fromUtf8(svg));
    while (it.hasNext()) {
        const QString target = it.next().captured(1);
        if (!target.startsWith(QLatin1Char('#')))
            return target;
    }
    return {};
}

static bool render(const QString &source, const QString &outputDir)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        err() << "talvoro-render-pictures: cannot read " << source << ": " << file.errorString()
              << Qt::endl;
        return false;
    }
    const QByteArray svg = file.readAll();
    if (const QString target = externalReference(svg); !target.isEmpty()) {
        err() << "talvoro-render-pictures: " << source << " refers to \"" << target
              << "\" outside itself" << Qt::endl;
        return false;
    }
    QSvgRenderer renderer(svg);
    const QSize size = renderer.defaultSize();
    if (!renderer.isValid() || size.isEmpty()) {
        err() << "talvoro-render-pictures: " << source << " is not a valid SVG picture" << Qt::endl;
        return false;
    }

    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();

    const QString target = outputDir + QLatin1Char('/') + QFileInfo(source).completeBaseName()
        + QStringLiteral(".jpg");
    QImageWriter writer(target, "jpeg");
    writer.setQuality(90);
    writer.setOptimizedWrite(true);
    if (!writer.write(image)) {
        err() << "talvoro-render-pictures: cannot write " << target << ": " << writer.errorString()
              << Qt::endl;
        return false;
    }
    return true;
}

int main(int argc, char *argv[])
{
    // Runs inside the build, where there may be no display: the scenes hold shapes only, no
    // text, so raster painting needs no window system and no fonts of the build machine.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        err() << "usage: talvoro-render-pictures OUTPUT-DIR SCENE.svg..." << Qt::endl;
        return 2;
    }
    bool ok = true;
    for (const QString &source : args.mid(1))
        ok = render(source, args.first()) && ok;
    return ok ? 0 : 1;
}
