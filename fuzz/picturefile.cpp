// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures are files beside the program that anyone may replace: whatever bytes they hold,
// reading one must give the top-left of the picture, no larger than the area it is shown in,
// or a message that names the file. Nothing else.
#include "picturefile.h"
#include "mainwindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Where the window reads its pictures into: the whole client area for the background, the
// interior of the picture box for Picture1.
const QSize BackgroundArea(MainWindow::ClientWidth, MainWindow::ClientHeight);
const QSize Picture1Area(517, 445);

QString picturePath;

[[noreturn]] void fault(const char *what, const QString &detail)
{
    std::fprintf(stderr, "picturefile fuzzer: %s: %s\n", what, qUtf8Printable(detail));
    std::abort();
}

// The size the file's own header gives, as the JPEG decoder reads it.
QSize headerSize()
{
    QImageReader reader(picturePath, "jpeg");
    return reader.size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    // The decoder's complaints about each broken input would only slow the run down.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.jpeg.warning=false"));
    // Files in memory where there is a place for them: the reader is given a path.
    static QTemporaryDir dir(QFile::exists(QStringLiteral("/dev/shm"))
                                 ? QStringLiteral("/dev/shm/talvoro-fuzz-XXXXXX")
                                 : QString());
    if (!dir.isValid())
        fault("no temporary directory", dir.errorString());
    picturePath = dir.filePath(QStringLiteral("f1.jpg"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file(picturePath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            fault("cannot write the input", file.errorString());
    }
    // Both places a picture goes, each for half the inputs: the area decides what is clipped.
    const QSize area = size % 2 ? Picture1Area : BackgroundArea;
    QString error;
    const QImage image = PictureFile::read(picturePath, area, &error);
    if (image.isNull()) {
        if (!error.contains(picturePath))
            fault("a refusal that does not name the file", error);
        return 0;
    }
    if (!error.isEmpty())
        fault("an accepted picture with an error", error);
    const QSize expected = headerSize().boundedTo(area);
    if (image.size() != expected)
        fault("a picture of the wrong size",
              QStringLiteral("%1 x %2 read, %3 x %4 expected")
                  .arg(image.width())
                  .arg(image.height())
                  .arg(expected.width())
                  .arg(expected.height()));
    // What the window keeps is bounded by its area, whatever the file claims.
    if (image.sizeInBytes() > qsizetype(area.width()) * area.height() * 4)
        fault("a picture larger in memory than its area", QString::number(image.sizeInBytes()));
    return 0;
}
