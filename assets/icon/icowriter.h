// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_ICOWRITER_H
#define TALVORO_ICOWRITER_H

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QSize>
#include <QString>

/** @brief Writes palette images with transparency masks as a Windows icon (.ico) file. */
class IcoWriter
{
public:
    /** One image of the icon: palette indices and transparency, rows from top to bottom. */
    struct Image
    {
        QSize size;
        int bitsPerPixel = 4;
        QList<QRgb> palette;
        QList<quint8> indices;
        QList<bool> transparent;
    };

    // Returns an empty string when the image can go into an icon, otherwise why not.
    static QString check(const Image &image);

    void addImage(const Image &image);
    QByteArray data() const;

private:
    QList<Image> m_images;
};

#endif // TALVORO_ICOWRITER_H
