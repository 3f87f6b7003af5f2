// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_STEPPEDAUDIOOUTPUT_H
#define TALVORO_STEPPEDAUDIOOUTPUT_H

#include "audiooutput.h"
#include "speechclip.h"

#include <QList>

#include <algorithm>

/**
 * @brief An audio output that plays into memory only as far as advance() says, so a test moves
 * playback on without waiting for real time; it can be made unavailable, or fail while playing.
 */
class SteppedAudioOutput : public AudioOutput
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
    void begin() override
    {
        ++m_serial;
        m_sounds.append(QByteArray());
        m_position = 0;
        m_playing = true;
        m_finishing = false;
    }
    void append(const QByteArray &pcm) override
    {
        if (m_playing)
            m_sounds.last() += pcm;
    }
    void finish() override
    {
        if (!m_playing)
            return;
        m_finishing = true;
        if (m_position == m_sounds.last().size())
            playTo(m_position);
    }
    void stop() override
    {
        ++m_serial;
        m_playing = false;
        m_finishing = false;
    }

    // Plays ms more of what has been handed over.
    void advance(int ms)
    {
        if (m_playing)
            playTo(std::min(m_sounds.last().size(),
                            m_position + qsizetype(ms) * SpeechClip::BytesPerMs));
    }
    // Makes the output unavailable, with this message.
    void setUnavailable(const QString &message) { m_unavailable = message; }
    // Reports a failure, as a real output would when its server vanishes.
    void fail(const QString &message)
    {
        stop();
        Q_EMIT failed(message);
    }

    bool isPlaying() const { return m_playing; }
    // Every sound begun, as far as it was handed over, oldest first.
    QList<QByteArray> sounds() const { return m_sounds; }
    // What was actually played of every sound, one after the other.
    QByteArray played() const { return m_played; }

private:
    void playTo(qsizetype bytes)
    {
        const quint64 serial = m_serial;
        m_played += m_sounds.last().mid(m_position, bytes - m_position);
        m_position = bytes;
        Q_EMIT positionChanged(int(m_position / SpeechClip::BytesPerMs));
        // A slot may have stopped or begun another sound.
        if (serial == m_serial && m_finishing && m_position == m_sounds.last().size()) {
            m_playing = false;
            m_finishing = false;
            Q_EMIT finished();
        }
    }

    QString m_unavailable;
    QList<QByteArray> m_sounds;
    QByteArray m_played;
    qsizetype m_position = 0;
    bool m_playing = false;
    bool m_finishing = false;
    quint64 m_serial = 0;
};

#endif
