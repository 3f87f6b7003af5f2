// SPDX-License-Identifier: GPL-3.0-or-later
#include "memoryaudiooutput.h"

#include "speechclip.h"

// Real-time pace: begin() starts this 10 ms ticker, and each tick plays the wall time since the
// last one.
MemoryAudioOutput::MemoryAudioOutput(Pace pace, QObject *parent)
    : AudioOutput(parent)
    , m_pace(pace)
{
    m_ticker.setInterval(10);
    connect(&m_ticker, &QTimer::timeout, this, &MemoryAudioOutput::tick);
}

// No pace, so begin() never starts the ticker; only playOn() moves playback on.
MemoryAudioOutput::MemoryAudioOutput(QObject *parent)
    : AudioOutput(parent)
{ }

bool MemoryAudioOutput::isAvailable(QString *)
{
    return true;
}

void MemoryAudioOutput::begin()
{
    // A new serial voids a queued Immediate finish from an earlier sound, and lets playTo() notice
    // a slot that stopped or restarted.
    ++m_serial;
    // Each begin opens its own entry, and the position counts within that newest sound only.
    m_sounds.append(QByteArray());
    m_position = 0;
    m_playing = true;
    m_finishing = false;
    if (m_pace == Pace::RealTime) {
        m_clock.start();
        m_ticker.start();
    }
}

void MemoryAudioOutput::append(const QByteArray &pcm)
{
    // After stop() or before any begin(), handed-over bytes are dropped.
    if (m_playing)
        m_sounds.last() += pcm;
}

void MemoryAudioOutput::finish()
{
    if (!m_playing)
        return;
    m_finishing = true;
    if (m_pace == Pace::Immediate) {
        // Queued so finished() comes after the caller returns; the serial check drops it if stop()
        // or begin() came in between.
        QMetaObject::invokeMethod(
            this,
            [this, serial = m_serial] {
                if (serial == m_serial && m_playing)
                    playTo(m_sounds.last().size());
            },
            Qt::QueuedConnection);
    } else if (m_position == m_sounds.last().size()) {
        // Everything handed over has already been played, so the sound ends now rather than on the
        // next tick.
        playTo(m_position);
    }
}

void MemoryAudioOutput::stop()
{
    m_ticker.stop();
    ++m_serial;
    m_playing = false;
    m_finishing = false;
}

// Like a speaker, the clock does not run on sound it has not been given yet.
void MemoryAudioOutput::tick()
{
    if (!m_playing) {
        m_ticker.stop();
        return;
    }
    // restart() returns the milliseconds since the last tick; at 10 ms that is 10 * BytesPerMs
    // bytes, capped by playOn() at what was handed over.
    playOn(m_clock.restart());
}

void MemoryAudioOutput::playOn(qint64 ms)
{
    if (m_playing)
        playTo(std::min(m_sounds.last().size(), m_position + ms * SpeechClip::BytesPerMs));
}

int MemoryAudioOutput::positionMs() const
{
    return int(m_position / SpeechClip::BytesPerMs);
}

int MemoryAudioOutput::handedOverMs() const
{
    return m_sounds.isEmpty() ? 0 : int(m_sounds.last().size() / SpeechClip::BytesPerMs);
}

void MemoryAudioOutput::playTo(qsizetype bytes)
{
    const quint64 serial = m_serial;
    // Only the newly reached bytes, from the old position up to bytes, are added to the played
    // record.
    m_played += m_sounds.last().mid(m_position, bytes - m_position);
    m_position = bytes;
    Q_EMIT positionChanged(positionMs());
    // A slot may have stopped or begun another sound.
    if (serial == m_serial && m_finishing && m_position == m_sounds.last().size()) {
        m_ticker.stop();
        m_playing = false;
        m_finishing = false;
        Q_EMIT finished();
    }
}
