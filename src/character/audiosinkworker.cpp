// SPDX-License-Identifier: GPL-3.0-or-later
#include "audiosinkworker.h"

#include "speechaudio.h"
#include "speechclip.h"

#include <QAudioSink>
#include <QIODevice>

namespace {

// What has been handed over is let go of once there is this much of it: a long reading
// does not pile up in memory.
constexpr qint64 KeepBytes = 1 << 20;

// How long a closed sink is kept before it is deleted.
constexpr int RetireMs = 2000;

// The drained tail of a sound: how long the server may take to play out what it was last
// given, beyond the buffer.
constexpr int DrainMarginMs = 250;

} // namespace

AudioSinkWorker::AudioSinkWorker(QObject *parent)
    : QObject(parent)
    , m_ticker(this)
    , m_standby(this)
    , m_burial(this)
{
    m_ticker.setInterval(TickMs);
    m_ticker.setTimerType(Qt::PreciseTimer); // it keeps a short buffer filled
    connect(&m_ticker, &QTimer::timeout, this, &AudioSinkWorker::tick);
    m_standby.setSingleShot(true);
    m_standby.setInterval(StandbyMs);
    connect(&m_standby, &QTimer::timeout, this, &AudioSinkWorker::closeStream);
    m_burial.setSingleShot(true);
    m_burial.setInterval(RetireMs);
    connect(&m_burial, &QTimer::timeout, this, &AudioSinkWorker::buryRetired);
}

AudioSinkWorker::~AudioSinkWorker()
{
    stop();
}

void AudioSinkWorker::begin(quint64 sound, const QAudioDevice &device)
{
    forgetSound();
    m_sound = sound;
    m_standby.stop();
    m_sinceFinished.invalidate();
    m_active = true;
    m_sinceProgress.start();
    m_ticker.start();
    // A stream standing by is used as it is; anything else makes way for a fresh one, which
    // also cuts a sound still playing.
    const bool reusable = m_sink && m_streamBytes == 0 && device == m_device
        && m_sink->state() != QAudio::StoppedState;
    m_device = device;
    if (!reusable && !freshStream())
        fail(QStringLiteral("Cannot play sound on the audio output \"%1\": it could not be "
                            "opened (is the sound server running?)")
                 .arg(SpeechAudio::deviceName(m_device)));
}

bool AudioSinkWorker::freshStream()
{
    const QAudioFormat format = SpeechAudio::format();
    auto sink = std::make_unique<QAudioSink>(m_device, format);
    sink->setBufferSize(format.bytesForDuration(BufferMs * 1000));
    QIODevice *input = sink->start();
    const bool opened =
        input && sink->error() == QAudio::NoError && sink->state() != QAudio::StoppedState;
    // The new stream is open before the old one closes: the server never finds itself without
    // a stream, which would make it commit to a long stretch of output.
    closeStream();
    if (!opened)
        return false;
    m_sink = std::move(sink);
    m_input = input;
    m_playedOutBy.setRemainingTime(0);
    return true;
}

void AudioSinkWorker::closeStream()
{
    m_standby.stop();
    if (m_sink) {
        m_sink->stop();
        // Qt's PulseAudio sink leaves a drain request behind that names it and may be answered
        // after the stream is closed: keep it a while before letting it go.
        m_retired.push_back({ std::move(m_sink), QDeadlineTimer(RetireMs) });
        if (!m_burial.isActive())
            m_burial.start();
    }
    m_input = nullptr;
    m_streamBytes = 0;
}

void AudioSinkWorker::buryRetired()
{
    // Deleted from the event loop itself: Qt's PulseAudio sink runs the event loop while it is
    // destroyed, which must not happen in the middle of this worker's own work.
    const auto due = std::remove_if(m_retired.begin(), m_retired.end(), [](Retired &retired) {
        if (!retired.until.hasExpired())
            return false;
        retired.sink.release()->deleteLater();
        return true;
    });
    m_retired.erase(due, m_retired.end());
    if (!m_retired.empty())
        m_burial.start();
}

void AudioSinkWorker::append(quint64 sound, const QByteArray &pcm)
{
    if (sound != m_sound || !m_active)
        return;
    // Copied, never shared: the UI thread's reference to the same block would otherwise be
    // counted down on two threads, half of it inside Qt where the thread sanitizer cannot see.
    m_pcm.append(pcm.constData(), pcm.size());
    feed();
}

void AudioSinkWorker::finish(quint64 sound)
{
    if (sound != m_sound || !m_active)
        return;
    m_ended = true;
    m_sinceHandedOver.invalidate();
    feed();
    tick();
}

void AudioSinkWorker::stop()
{
    m_ticker.stop();
    closeStream();
    forgetSound();
}

void AudioSinkWorker::forgetSound()
{
    m_active = false;
    m_ended = false;
    m_pcm.clear();
    m_written = 0;
    m_dropped = 0;
    m_streamBase = 0;
    m_heardOnStream = 0;
    m_sinceAttempt.invalidate();
    m_lastProcessed = -1;
    m_lastWritten = -1;
}

qint64 AudioSinkWorker::queuedBytes() const
{
    const qint64 played = m_sink->processedUSecs() * SpeechClip::BytesPerMs / 1000;
    return m_streamBytes - std::clamp<qint64>(played, 0, m_streamBytes);
}

void AudioSinkWorker::feed()
{
    if (!m_sink || m_sink->state() == QAudio::StoppedState)
        return;
    // A fresh stream starts playing once it holds its whole buffer: the end of a sound that
    // would leave it short gets silence after it, or it would never be heard.
    if (m_ended) {
        const qint64 missing = m_sink->bufferSize() - m_streamBytes - (m_pcm.size() - m_written);
        if (missing > 0)
            m_pcm.append(QByteArray(missing, '\0'));
    }
    if (m_written == m_pcm.size())
        return;
    // A stream that has played all it had and is fed again may lose what comes next: carry
    // on with a fresh one.
    if (m_streamBytes > 0 && queuedBytes() == 0 && m_playedOutBy.hasExpired()) {
        m_streamBase += m_streamBytes;
        m_heardOnStream = 0;
        if (!freshStream())
            return; // tick() takes it up again
        feed();
        return;
    }
    const qint64 room = std::min<qint64>(m_sink->bytesFree(), m_pcm.size() - m_written);
    if (room <= 0)
        return;
    const qint64 n = m_input->write(m_pcm.constData() + m_written, room);
    if (n <= 0)
        return;
    m_written += n;
    m_streamBytes += n;
    // Even at once, what was written cannot have been played before this.
    const qint64 aheadMs =
        m_playedOutBy.isForever() || m_playedOutBy.hasExpired() ? 0 : m_playedOutBy.remainingTime();
    m_playedOutBy.setRemainingTime(aheadMs + n / SpeechClip::BytesPerMs);
    if (m_written >= KeepBytes) {
        m_pcm.remove(0, m_written);
        m_dropped += m_written;
        m_written = 0;
    }
}

void AudioSinkWorker::recover()
{
    // Play again from where the listener last heard it, as far as that is still kept.
    const qint64 from =
        std::clamp<qint64>(m_streamBase + m_heardOnStream, m_dropped, m_dropped + m_written);
    m_written = from - m_dropped;
    m_streamBase = from;
    m_heardOnStream = 0;
    m_sinceAttempt.start();
    if (freshStream())
        feed();
    else
        fail(QStringLiteral("Sound stopped on the audio output \"%1\": it could not be opened "
                            "again after playback stuck")
                 .arg(SpeechAudio::deviceName(m_device)));
}

void AudioSinkWorker::tick()
{
    if (!m_active) {
        // The last sound has had time to play out: an empty stream stands by for the next.
        if (m_sinceFinished.isValid() && m_sinceFinished.elapsed() > BufferMs + DrainMarginMs) {
            m_ticker.stop();
            m_sinceFinished.invalidate();
            if (freshStream())
                m_standby.start();
        }
        return;
    }
    if (!m_sink || m_sink->state() == QAudio::StoppedState
        || (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError)) {
        // Qt 6.4 reconnects to a sound server it lost from the UI thread, under streams this
        // thread may be opening; waiting for that was seen to deadlock. A lost server is lost.
        fail(QStringLiteral("Sound stopped on the audio output \"%1\": the sound server "
                            "reported an error or went away")
                 .arg(SpeechAudio::deviceName(m_device)));
        return;
    }
    feed();
    m_heardOnStream = m_streamBytes - queuedBytes();
    const qint64 written = m_dropped + m_written;
    const qint64 total = m_dropped + m_pcm.size();
    const qint64 processed = m_streamBase + m_heardOnStream;
    if (processed != m_lastProcessed)
        Q_EMIT positionChanged(m_sound, int(processed / SpeechClip::BytesPerMs));

    // The end is every byte handed over and the last of it played. The position may lag
    // behind the server, so enough time after the last byte was handed over counts too.
    if (m_ended && written == total) {
        if (!m_sinceHandedOver.isValid())
            m_sinceHandedOver.start();
        const qint64 drainMs = m_sink->bufferSize() / SpeechClip::BytesPerMs + DrainMarginMs;
        if (processed >= total - TickMs * SpeechClip::BytesPerMs
            || m_sinceHandedOver.elapsed() > drainMs) {
            const quint64 sound = m_sound;
            Q_EMIT positionChanged(sound, int(total / SpeechClip::BytesPerMs));
            forgetSound();
            m_sinceFinished.start();
            Q_EMIT finished(sound);
            return;
        }
    }

    // Sound owed and not moving: the stream is stuck in the server. Take it up again on a
    // fresh one; should nothing move for long, the output reports it (SinkAudioOutput), as
    // this thread may itself be stuck in a server that no longer answers.
    const bool progressed = processed != m_lastProcessed || written != m_lastWritten;
    m_lastProcessed = processed;
    m_lastWritten = written;
    if (progressed || written == total)
        m_sinceProgress.start();
    else if (m_sinceProgress.elapsed() > RecoverMs
             && (!m_sinceAttempt.isValid() || m_sinceAttempt.elapsed() > RecoverMs))
        recover();
}

void AudioSinkWorker::fail(const QString &message)
{
    const quint64 sound = m_sound;
    stop();
    Q_EMIT failed(sound, message);
}
