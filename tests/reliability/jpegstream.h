// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_JPEGSTREAM_H
#define TALVORO_JPEGSTREAM_H

#include <QByteArray>
#include <QFile>
#include <QString>

/**
 * @brief Writes grey baseline JPEG files of any size without ever holding the picture.
 *
 * One-symbol Huffman tables make every 8 x 8 block two zero bits (no change of the DC value,
 * end of block), so a 30000 x 30000 picture is a 3.5 MB file and costs the writer nothing.
 */
class JpegStream
{
public:
    // A complete picture of width x height; with cutData, the coded data stops after a few
    // bytes while the header still claims the whole size.
    static bool write(const QString &path, int width, int height, bool cutData = false)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        if (file.write(header(width, height)) < 0)
            return false;
        const qint64 blocks = qint64((width + 7) / 8) * ((height + 7) / 8);
        qint64 bytes = cutData ? 16 : (blocks * 2 + 7) / 8;
        const QByteArray zeros(1 << 20, '\0');
        while (bytes > 0) {
            const qint64 n = qMin<qint64>(bytes, zeros.size());
            if (file.write(zeros.constData(), n) != n)
                return false;
            bytes -= n;
        }
        return file.write("\xFF\xD9", 2) == 2;
    }

private:
    static void segment(QByteArray &out, quint8 marker, const QByteArray &body)
    {
        const int length = int(body.size()) + 2;
        out += char(0xFF);
        out += char(marker);
        out += char(length >> 8);
        out += char(length & 0xFF);
        out += body;
    }

    static QByteArray header(int width, int height)
    {
        QByteArray out("\xFF\xD8", 2);
        segment(out, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\1')); // quantisation table 0
        QByteArray frame;
        frame += char(8); // bits per sample
        frame += char(height >> 8);
        frame += char(height & 0xFF);
        frame += char(width >> 8);
        frame += char(width & 0xFF);
        frame += QByteArray("\x01\x01\x11\x00", 4); // one component: id 1, 1x1, table 0
        segment(out, 0xC0, frame);
        // Huffman tables: class and id, counts of codes of length 1..16, then the symbols.
        QByteArray oneCode(16, '\0');
        oneCode[0] = 1;
        segment(out, 0xC4, QByteArray(1, '\x00') + oneCode + QByteArray(1, '\0')); // DC: 0
        segment(out, 0xC4, QByteArray(1, '\x10') + oneCode + QByteArray(1, '\0')); // AC: EOB
        segment(out, 0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6)); // scan of component 1
        return out;
    }
};

#endif
