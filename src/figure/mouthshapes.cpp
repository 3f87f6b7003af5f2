// SPDX-License-Identifier: GPL-3.0-or-later
#include "mouthshapes.h"

#include <algorithm>

MouthShapes::MouthShapes(const CharacterAnimations &animations)
    : m_closed(animations.mouthClosed)
{
    // A phoneme listed under two shapes ends up with the later one, since insert replaces the
    // value already stored for it.
    for (const MouthShape &shape : animations.mouthShapes) {
        for (const QString &phoneme : shape.phonemes)
            m_byPhoneme.insert(phoneme, shape.elementId);
    }
}

QString MouthShapes::forPhoneme(const QString &phoneme) const
{
    if (phoneme == QLatin1String("pau"))
        return m_closed;
    return m_byPhoneme.value(phoneme, m_closed);
}

// Takes the first segment whose endMs is past positionMs, so each end is exclusive: with segments
// ending at 100 and 250, position 100 falls in the second, and 250 or later gives the closed
// mouth.
QString MouthShapes::at(const PhonemeTrack &track, int positionMs) const
{
    if (positionMs < 0)
        return m_closed;
    // Segments follow one another, each ending where the next begins.
    const auto segment =
        std::upper_bound(track.cbegin(), track.cend(), positionMs,
                         [](int position, const PhonemeSegment &s) { return position < s.endMs; });
    if (segment == track.cend())
        return m_closed;
    return forPhoneme(segment->phoneme);
}
