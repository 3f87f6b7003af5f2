// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SPEECHAUDIO_H
#define TALVORO_SPEECHAUDIO_H

#include <QAudioFormat>
#include <QString>

class QAudioDevice;

/** @brief What the character's sound is to an audio device: its format, and the device's name. */
class SpeechAudio
{
public:
    // 16 kHz mono signed 16-bit, as synthesis delivers it.
    static QAudioFormat format();
    // The device as messages name it: its description, or its id where it has none.
    static QString deviceName(const QAudioDevice &device);
};

#endif
