// SPDX-License-Identifier: GPL-3.0-or-later
#include "icowriter.h"

#include <QtEndian>

static void putLe16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

static void putLe32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Bitmap rows are padded to whole 32-bit words.
static int rowBytes(int width, int bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// The image as it is stored in the file: a BITMAPINFOHEADER whose height counts both the
// colour bitmap and the mask, the palette, then both bitmaps bottom row first.
static QByteArray encode(const IcoWriter::Image &image)
{
    const int width = image.size.width();
    const int height = image.size.height();
    const int bpp = image.bitsPerPixel;
    const int colourRow = rowBytes(width, bpp);
    const int maskRow = rowBytes(width, 1);

    QByteArray out;
    putLe32(out, 40);
    putLe32(out, quint32(width));
    putLe32(out, quint32(height * 2));
    putLe16(out, 1);
    putLe16(out, quint16(bpp));
    putLe32(out, 0); // uncompressed
    putLe32(out, quint32((colourRow + maskRow) * height));
    putLe32(out, 0);
    putLe32(out, 0);
    putLe32(out, 0); // every palette entry is used
    putLe32(out, 0);
    for (const QRgb colour : image.palette) {
        out.append(char(qBlue(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qRed(colour)));
        out.append('\0');
    }

    const int pixelsPerByte = 8 / bpp;
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(colourRow, '\0');
        for (int x = 0; x < width; ++x) {
            const int i = y * width + x;
            // A transparent pixel must be 0 in the colour bitmap: the screen is ANDed with
            // the mask and then XORed with the colour, which leaves it as it was.
            const quint8 index = image.transparent.at(i) ? 0 : image.indices.at(i);
            const int shift = (pixelsPerByte - 1 - x % pixelsPerByte) * bpp;
            row[x / pixelsPerByte] = char(quint8(row.at(x / pixelsPerByte)) | (index << shift));
        }
        out.append(row);
    }
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(maskRow, '\0');
        for (int x = 0; x < width; ++x) {
            if (image.transparent.at(y * width + x))
                row[x / 8] = char(quint8(row.at(x / 8)) | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    return out;
}

QString IcoWriter::check(const Image &image)
{
    const int width = image.size.width();
    const int height = image.size.height();
    if (width < 1 || width > 256 || height < 1 || height > 256)
        return QStringLiteral("size %1x%2 is outside 1 to 256").arg(width).arg(height);
    if (image.bitsPerPixel != 1 && image.bitsPerPixel != 4 && image.bitsPerPixel != 8)
        return QStringLiteral("%1 bits per pixel is not a palette depth").arg(image.bitsPerPixel);
    const qsizetype colours = qsizetype(1) << image.bitsPerPixel;
    if (image.palette.size() != colours)
        return QStringLiteral("%1 palette entries for %2 bits per pixel")
            .arg(image.palette.size())
            .arg(image.bitsPerPixel);
    const qsizetype pixels = qsizetype(width) * height;
    if (image.indices.size() != pixels || image.transparent.size() != pixels)
        return QStringLiteral("pixel data does not match the size %1x%2").arg(width).arg(height);
    for (const quint8 index : image.indices) {
        if (index >= colours)
            return QStringLiteral("palette index %1 out of range").arg(index);
    }
    return {};
}

void IcoWriter::addImage(const Image &image)
{
    Q_ASSERT(check(image).isEmpty());
    m_images.append(image);
}

QByteArray IcoWriter::data() const
{
    QList<QByteArray> encoded;
    for (const Image &image : m_images)
        encoded.append(encode(image));

    QByteArray out;
    putLe16(out, 0);
    putLe16(out, 1); // an icon, not a cursor
    putLe16(out, quint16(m_images.size()));
    quint32 offset = quint32(6 + 16 * m_images.size());
    for (qsizetype i = 0; i < m_images.size(); ++i) {
        const Image &image = m_images.at(i);
        const int colours = image.bitsPerPixel >= 8 ? 0 : 1 << image.bitsPerPixel;
        // 256 pixels is written as 0 in the one-byte size fields.
        out.append(char(image.size.width() & 0xff));
        out.append(char(image.size.height() & 0xff));
        out.append(char(colours));
        out.append('\0');
        putLe16(out, 1);
        putLe16(out, quint16(image.bitsPerPixel));
        putLe32(out, quint32(encoded.at(i).size()));
        putLe32(out, offset);
        offset += quint32(encoded.at(i).size());
    }
    for (const QByteArray &bytes : encoded)
        out.append(bytes);
    return out;
}
