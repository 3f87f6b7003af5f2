// SPDX-License-Identifier: GPL-3.0-or-later
#include "speechaudio.h"

#include "speechclip.h"

#include <QAudioDevice>

QAudioFormat SpeechAudio::format()
{
    QAudioFormat format;
    format.setSampleRate(SpeechClip::SampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

QString SpeechAudio::deviceName(const QAudioDevice &device)
{
    // Falls back to the id's bytes read as UTF-8, so a device without a description still gets a
    // name.
    return device.description().isEmpty() ? QString::fromUtf8(device.id()) : device.description();
}
