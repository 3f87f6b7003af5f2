// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_PICTUREFIXTURE_H
#define TALVORO_PICTUREFIXTURE_H

#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QString>

/** @brief Writes small picture files for tests: solid JPEGs, with a mark in the top-left. */
class PictureFixture
{
public:
    // A JPEG of one colour, with a white 8 x 8 square at its top-left corner.
    static QByteArray jpeg(const QSize &size, const QColor &color, bool progressive = false)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        QPainter(&image).fillRect(0, 0, 8, 8, Qt::white);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(95);
        writer.setProgressiveScanWrite(progressive);
        return writer.write(image) ? buffer.data() : QByteArray();
    }

    static bool writeJpeg(const QString &path, const QSize &size, const QColor &color,
                          bool progressive = false)
    {
        const QByteArray bytes = jpeg(size, color, progressive);
        return !bytes.isEmpty() && write(path, bytes);
    }

    // The same stream with an Exif segment right after its start, as cameras write it: the
    // thumbnail, a JPEG stream of its own with its own end-of-image marker, lies inside it.
    static QByteArray withExifThumbnail(const QByteArray &jpeg, const QByteArray &thumbnail)
    {
        QByteArray tiff;
        QDataStream out(&tiff, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        const quint32 firstIfd = 8;
        const quint32 secondIfd = firstIfd + 6;
        const quint32 thumbnailAt = secondIfd + 2 + 2 * 12 + 4;
        out.writeRawData("II*\0", 4);
        out << firstIfd;
        out << quint16(0) << secondIfd;
        // The thumbnail's place and length, each a LONG (type 4) of count 1; no IFD follows.
        out << quint16(2);
        out << quint16(0x0201) << quint16(4) << quint32(1) << thumbnailAt;
        out << quint16(0x0202) << quint16(4) << quint32(1) << quint32(thumbnail.size());
        out << quint32(0);
        tiff += thumbnail;

        return jpeg.left(2) + segment(0xE1, QByteArray("Exif\0\0", 6) + tiff) + jpeg.mid(2);
    }

    // A marker segment: the marker, the length of what follows it, the body.
    static QByteArray segment(quint8 marker, const QByteArray &body)
    {
        const int length = int(body.size()) + 2;
        QByteArray bytes;
        bytes += char(0xFF);
        bytes += char(marker);
        bytes += char(length >> 8);
        bytes += char(length & 0xFF);
        return bytes + body;
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static bool write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(bytes) == bytes.size();
    }
};

#endif
