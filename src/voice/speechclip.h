// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SPEECHCLIP_H
#define TALVORO_SPEECHCLIP_H

#include "phoneme.h"

#include <QByteArray>

/** @brief Synthesised speech: 16 kHz mono signed 16-bit PCM and the phonemes in it. */
struct SpeechClip
{
    static constexpr int SampleRate = 16000;
    static constexpr int BytesPerMs = SampleRate * 2 / 1000;

    QByteArray pcm;
    PhonemeTrack track;

    int durationMs() const { return int(pcm.size() / BytesPerMs); }
};

#endif
