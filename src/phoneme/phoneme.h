// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_PHONEME_H
#define TALVORO_PHONEME_H

#include <QList>
#include <QString>

/** @brief One phoneme of synthesised speech, ending endMs after the start of its sound. */
struct PhonemeSegment
{
    QString phoneme; // flite's name: "pau" for silence, "ax", "th", ...
    int endMs = 0;
    bool operator==(const PhonemeSegment &) const = default;
};

using PhonemeTrack = QList<PhonemeSegment>;

#endif
