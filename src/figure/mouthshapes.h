// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_MOUTHSHAPES_H
#define TALVORO_MOUTHSHAPES_H

#include "characteranimations.h"
#include "phoneme.h"

#include <QHash>
#include <QString>

/** @brief Which mouth of the art goes with a phoneme, and with a moment of a spoken track. */
class MouthShapes
{
public:
    explicit MouthShapes(const CharacterAnimations &animations);

    QString closed() const { return m_closed; }
    // Silence ("pau") and phonemes the art has no shape for keep the mouth closed.
    QString forPhoneme(const QString &phoneme) const;
    // The shape at positionMs into the sound; closed before it starts and after it ends.
    QString at(const PhonemeTrack &track, int positionMs) const;

private:
    QString m_closed;
    QHash<QString, QString> m_byPhoneme;
};

#endif
