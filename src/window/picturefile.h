// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_PICTUREFILE_H
#define TALVORO_PICTUREFILE_H

#include <QImage>
#include <QSize>
#include <QString>

/**
 * @brief Reads a JPEG picture file strictly: only complete, decodable files count.
 *
 * Complete means a JPEG stream up to its end-of-image marker; whatever the file holds after it
 * (maker data, a video, another picture) is left unread, as cameras and phones append such.
 * Only the part of the picture that fits into the area it is shown in is decoded, so a picture
 * of any size costs memory bounded by the area, not by the file.
 */
class PictureFile
{
public:
    // The top-left part of the picture at path, at most area in size. On failure returns a null
    // image and sets *error to a message that names the file and says what is wrong with it.
    static QImage read(const QString &path, const QSize &area, QString *error);
};

#endif
