// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_STEPPEDAUDIOOUTPUT_H
#define TALVORO_STEPPEDAUDIOOUTPUT_H

#include "memoryaudiooutput.h"

/**
 * @brief An audio output that plays into memory only as far as advance() says, so a test moves
 * playback on without waiting for real time; it can be made unavailable, or fail while playing.
 */
class SteppedAudioOutput : public MemoryAudioOutput
{
public:
    bool isAvailable(QString *error) override
    {
        if (m_unavailable.isEmpty())
            return true;
        if (error)
            *error = m_unavailable;
        return false;
    }

    // Plays ms more of what has been handed over.
    void advance(int ms) { playOn(ms); }
    // Makes the output unavailable, with this message.
    void setUnavailable(const QString &message) { m_unavailable = message; }
    // Reports a failure, as a real output would when its server vanishes.
    void fail(const QString &message)
    {
        stop();
        Q_EMIT failed(message);
    }

private:
    QString m_unavailable;
};

#endif
