// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_PICTUREFIXTURE_H
#define TALVORO_PICTUREFIXTURE_H

#include <QColor>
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
    static bool writeJpeg(const QString &path, const QSize &size, const QColor &color,
                          bool progressive = false)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        QPainter(&image).fillRect(0, 0, 8, 8, Qt::white);
        QImageWriter writer(path, "jpeg");
        writer.setQuality(95);
        writer.setProgressiveScanWrite(progressive);
        return writer.write(image);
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
