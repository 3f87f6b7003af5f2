// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturefile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <optional>

// Progressive JPEGs are decoded whole by libjpeg, whatever part is asked for; beyond this many
// pixels that would need hundreds of megabytes, so such files are refused instead.
static constexpr qint64 MaxProgressivePixels = 40'000'000;

// Where the JPEG's frame header says how large the picture is and how it is coded.
struct JpegFrameHeader
{
    QSize size;
    bool progressive = false;
    bool arithmetic = false;
};

static std::optional<quint8> readByte(QFile &file)
{
    char c;
    if (!file.getChar(&c))
        return std::nullopt;
    return static_cast<quint8>(c);
}

// Walks the marker segments up to the start of the scan and returns the frame header, or
// nothing when the file is not a well-formed JPEG stream up to there.
static std::optional<JpegFrameHeader> readFrameHeader(QFile &file, QString *why)
{
    const QByteArray soi = file.read(2);
    if (soi != QByteArray("\xFF\xD8", 2)) {
        *why = QStringLiteral("it is not a JPEG picture");
        return std::nullopt;
    }
    std::optional<JpegFrameHeader> frame;
    while (true) {
        auto byte = readByte(file);
        if (!byte || *byte != 0xFF) {
            *why = QStringLiteral("its JPEG header is damaged or cut short");
            return std::nullopt;
        }
        while (byte && *byte == 0xFF)
            byte = readByte(file);
        if (!byte) {
            *why = QStringLiteral("its JPEG header is cut short");
            return std::nullopt;
        }
        const quint8 marker = *byte;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        const QByteArray lengthBytes = file.read(2);
        if (lengthBytes.size() != 2) {
            *why = QStringLiteral("its JPEG header is cut short");
            return std::nullopt;
        }
        const int length = (quint8(lengthBytes[0]) << 8) | quint8(lengthBytes[1]);
        if (length < 2) {
            *why = QStringLiteral("its JPEG header is damaged");
            return std::nullopt;
        }
        const bool isFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame) {
            // Precision, height, width and the component count at least.
            if (length < 8) {
                *why = QStringLiteral("its JPEG frame header is damaged");
                return std::nullopt;
            }
            const QByteArray body = file.read(5);
            if (body.size() != 5) {
                *why = QStringLiteral("its JPEG header is cut short");
                return std::nullopt;
            }
            JpegFrameHeader header;
            header.size = QSize((quint8(body[3]) << 8) | quint8(body[4]),
                                (quint8(body[1]) << 8) | quint8(body[2]));
            header.progressive =
                marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            header.arithmetic = marker >= 0xC9;
            frame = header;
            if (!file.seek(file.pos() + length - 2 - 5)) {
                *why = QStringLiteral("its JPEG header is cut short");
                return std::nullopt;
            }
            continue;
        }
        if (marker == 0xDA) {
            if (!frame)
                *why = QStringLiteral("it has no JPEG frame header");
            return frame;
        }
        if (marker == 0xD9) {
            *why = QStringLiteral("it ends before any picture data");
            return std::nullopt;
        }
        if (file.pos() + length - 2 > file.size()) {
            *why = QStringLiteral("its JPEG header is cut short");
            return std::nullopt;
        }
        file.seek(file.pos() + length - 2);
    }
}

// A complete JPEG stream ends with the end-of-image marker. Some writers pad the file with
// zero bytes after it, which is harmless.
static bool endsWithEndOfImage(QFile &file)
{
    const qint64 tail = qMin<qint64>(file.size(), 4096);
    file.seek(file.size() - tail);
    QByteArray bytes = file.read(tail);
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return bytes.endsWith(QByteArray("\xFF\xD9", 2));
}

QImage PictureFile::read(const QString &path, const QSize &area, QString *error)
{
    auto fail = [&](const QString &why) {
        *error = QStringLiteral("Cannot read the picture %1: %2.").arg(path, why);
        return QImage();
    };

    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("the file does not exist"));
    if (!info.isFile())
        return fail(QStringLiteral("it is not a file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    if (file.size() == 0)
        return fail(QStringLiteral("the file is empty"));

    QString why;
    const std::optional<JpegFrameHeader> frame = readFrameHeader(file, &why);
    if (!frame)
        return fail(why);
    if (frame->size.isEmpty())
        return fail(QStringLiteral("its JPEG header gives no picture size"));
    if (frame->progressive
        && qint64(frame->size.width()) * frame->size.height() > MaxProgressivePixels)
        return fail(QStringLiteral("the picture is too large (%1 x %2 pixels, progressive)")
                        .arg(frame->size.width())
                        .arg(frame->size.height()));
    // Huffman coding spends at least one bit on every 8 x 8 block; libjpeg would make up the
    // rest of a header's giant size from nothing and show grey, so such a file is broken.
    const qint64 blocks = ((frame->size.width() + 7) / 8) * qint64((frame->size.height() + 7) / 8);
    if (!frame->arithmetic && (file.size() - file.pos()) * 8 < blocks)
        return fail(
            QStringLiteral("its picture data is far too short for its size (%1 x %2 pixels)")
                .arg(frame->size.width())
                .arg(frame->size.height()));
    if (!endsWithEndOfImage(file))
        return fail(QStringLiteral("the file is cut short (no end-of-image marker)"));
    file.seek(0);

    QImageReader reader(&file, "jpeg");
    reader.setAutoTransform(false);
    const QSize shown = frame->size.boundedTo(area);
    if (shown != frame->size)
        reader.setClipRect(QRect(QPoint(0, 0), shown));
    QImage image = reader.read();
    if (image.isNull())
        return fail(reader.errorString());
    return image;
}
