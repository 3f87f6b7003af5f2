// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_AUDIOOUTPUT_H
#define TALVORO_AUDIOOUTPUT_H

#include <QByteArray>
#include <QObject>
#include <QString>

/**
 * @brief Where the character's sound goes: 16 kHz mono signed 16-bit PCM, one sound at a time.
 *
 * A sound is begun, fed in pieces as synthesis delivers them, and finished; finished() comes
 * when its last sample has been played, not merely handed over.
 */
class AudioOutput : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether sound can be played at all; otherwise *error names the device and the fault.
    virtual bool isAvailable(QString *error) = 0;
    // Begins a new sound, cutting any other.
    virtual void begin() = 0;
    virtual void append(const QByteArray &pcm) = 0;
    // Nothing more will be appended: report finished() once everything has been played.
    virtual void finish() = 0;
    // Cuts the sound at once. Nothing more is reported of it.
    virtual void stop() = 0;

Q_SIGNALS:
    // Milliseconds of the current sound played so far.
    void positionChanged(int ms);
    void finished();
    // The output broke while playing (the sound server went away, say).
    void failed(const QString &message);
};

#endif
