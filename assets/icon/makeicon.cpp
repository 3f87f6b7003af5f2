// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time tool: renders the icon drawing into the small palette images of talvoro.ico
// and into the PNG sizes desktops look for.
#include "icowriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>

#include <optional>

// The sixteen colours every display of the VGA era could show, in their usual order.
static const QList<QRgb> standardPalette = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};
static const QList<QRgb> monoPalette = { qRgb(0, 0, 0), qRgb(255, 255, 255) };
static constexpr quint8 cyanIndex = 14;

static QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

static QImage render(QSvgRenderer &renderer, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

// The small images are drawn pixel by pixel (smoothed edges of a scaled drawing turn into
// stray colours at 16 and 32 pixels), in the standard colours only.
static std::optional<IcoWriter::Image> readPixels(const QString &path, int size)
{
    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        err() << "talvoro-make-icon: cannot read the pixel image " << path << Qt::endl;
        return {};
    }
    if (image.size() != QSize(size, size)) {
        err() << "talvoro-make-icon: " << path << " is " << image.width() << "x" << image.height()
              << " pixels, not " << size << "x" << size << Qt::endl;
        return {};
    }
    IcoWriter::Image out;
    out.size = image.size();
    out.bitsPerPixel = 4;
    out.palette = standardPalette;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = image.pixel(x, y);
            const bool transparent = qAlpha(pixel) == 0;
            const qsizetype index =
                standardPalette.indexOf(qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)));
            if (!transparent && (qAlpha(pixel) != 255 || index < 0)) {
                err() << "talvoro-make-icon: " << path << ": pixel " << x << "," << y
                      << " is not one of the 16 standard colours" << Qt::endl;
                return {};
            }
            out.transparent.append(transparent);
            out.indices.append(transparent ? 0 : quint8(index));
        }
    }
    return out;
}

// Two colours cannot show cyan: the title bar becomes black stripes on white, light
// colours white and dark ones (the outline, the shadow) black.
static IcoWriter::Image monochrome(const IcoWriter::Image &colour)
{
    IcoWriter::Image out = colour;
    out.bitsPerPixel = 1;
    out.palette = monoPalette;
    const int width = colour.size.width();
    for (qsizetype i = 0; i < colour.indices.size(); ++i) {
        const quint8 index = colour.indices.at(i);
        const int row = int(i / width);
        if (index == cyanIndex)
            out.indices[i] = row % 2 == 0 ? 0 : 1;
        else
            out.indices[i] = qGray(standardPalette.at(index)) >= 160 ? 1 : 0;
    }
    return out;
}

static bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        err() << "talvoro-make-icon: cannot write " << path << ": " << file.errorString()
              << Qt::endl;
        return false;
    }
    return true;
}

int main(int argc, char *argv[])
{
    // Shapes only, no text: raster painting needs neither a display nor fonts.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        err() << "usage: talvoro-make-icon ICON.svg PIXELS-32.xpm PIXELS-16.xpm OUTPUT-DIR"
              << Qt::endl;
        return 2;
    }
    const QString source = args.at(1);
    const QDir outputDir(args.at(4));

    const std::optional<IcoWriter::Image> colour32 = readPixels(args.at(2), 32);
    const std::optional<IcoWriter::Image> colour16 = readPixels(args.at(3), 16);
    if (!colour32 || !colour16)
        return 1;
    IcoWriter writer;
    for (const IcoWriter::Image &image : { monochrome(*colour32), *colour32, *colour16 }) {
        if (const QString problem = IcoWriter::check(image); !problem.isEmpty()) {
            err() << "talvoro-make-icon: " << problem << Qt::endl;
            return 1;
        }
        writer.addImage(image);
    }
    if (!writeFile(outputDir.filePath(QStringLiteral("talvoro.ico")), writer.data()))
        return 1;

    QSvgRenderer renderer(source);
    if (!renderer.isValid()) {
        err() << "talvoro-make-icon: " << source << " is not a readable SVG drawing" << Qt::endl;
        return 1;
    }
    // Menus at 16 and 32 pixels get the sharp pixel images, larger sizes the drawing.
    const QList<std::pair<int, QImage>> pngs = {
        { 16, QImage(args.at(3)) },     { 32, QImage(args.at(2)) },
        { 48, render(renderer, 48) },   { 64, render(renderer, 64) },
        { 128, render(renderer, 128) }, { 256, render(renderer, 256) },
    };
    for (const auto &[size, image] : pngs) {
        const QString path = outputDir.filePath(QStringLiteral("talvoro-%1.png").arg(size));
        if (!image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
            err() << "talvoro-make-icon: cannot write " << path << Qt::endl;
            return 1;
        }
    }
    return 0;
}
