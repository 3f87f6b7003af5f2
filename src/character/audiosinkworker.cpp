// SPDX-License-Identifier: GPL-3.0-or-later
#include "audiosinkworker.h"

#include "speechclip.h"

#include <QAudioSink>
#include <QIODevice>

namespace {

// What has been handed over is let go of once there is this much of it: a long reading
// does not pile up in memory.
constexpr qint64 KeepBytes = 1 << 20;

} // namespace

AudioSinkWorker::AudioSinkWorker(QObject *parent)
    : QObject(parent)
    , m_ticker(this)
{
    m_ticker.setInterval(TickMs);
    m_ticker.setTimerType(Qt::PreciseTimer); // it keeps a short buffer filled
    connect(&m_ticker, &QTimer::timeout, this, &AudioSinkWorker::tick);
}

AudioSinkWorker::~AudioSinkWorker()
{
    stop();
}

void AudioSinkWorker::begin(quint64 sound, const QAudioDevice &device)
{
    // A sound still playing is cut; so is a stream to an output that is no longer the default.
    if (m_active || (m_sink && device != m_device))
        close();
    forgetSound();
    m_sound = sound;
    if (!m_sink && !open(device))
        return;
    if (m_sink->state() == QAudio::SuspendedState)
        m_sink->resume();
    m_active = true;
    m_startBytes = m_streamBytes;
    m_sinceProgress.start();
    m_sinceFinished.invalidate();
    m_ticker.start();
}

bool AudioSinkWorker::open(const QAudioDevice &device)
{
    m_device = device;
    QAudioFormat format;
    format.setSampleRate(SpeechClip::SampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->setBufferSize(format.bytesForDuration(BufferMs * 1000));
    m_input = m_sink->start();
    m_streamBytes = 0;
    if (!m_input || m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        fail(QStringLiteral("Cannot play sound on the audio output \"%1\": it could not be "
                            "opened (is the sound server running?)")
                 .arg(deviceName()));
        return false;
    }
    return true;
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
    // The server starts playing once its buffer is full: a sound shorter than the buffer gets
    // silence after it, or it would never be heard.
    const qint64 total = m_dropped + m_pcm.size();
    if (total > 0 && total < m_sink->bufferSize())
        m_pcm.append(QByteArray(m_sink->bufferSize() - total, '\0'));
    m_ended = true;
    m_sinceHandedOver.invalidate();
    tick();
}

void AudioSinkWorker::stop()
{
    close();
    forgetSound();
}

void AudioSinkWorker::close()
{
    m_ticker.stop();
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
    }
    m_input = nullptr;
    m_streamBytes = 0;
}

void AudioSinkWorker::forgetSound()
{
    m_active = false;
    m_ended = false;
    m_pcm.clear();
    m_written = 0;
    m_dropped = 0;
    m_lastProcessedMs = -1;
    m_lastWritten = -1;
}

void AudioSinkWorker::feed()
{
    const qint64 room = std::min<qint64>(m_sink->bytesFree(), m_pcm.size() - m_written);
    if (room <= 0)
        return;
    const qint64 n = m_input->write(m_pcm.constData() + m_written, room);
    if (n <= 0)
        return;
    m_written += n;
    m_streamBytes += n;
    if (m_written >= KeepBytes) {
        m_pcm.remove(0, m_written);
        m_dropped += m_written;
        m_written = 0;
    }
}

qint64 AudioSinkWorker::drainMs() const
{
    return m_sink->bufferSize() / SpeechClip::BytesPerMs + 250;
}

void AudioSinkWorker::tick()
{
    if (!m_sink)
        return;
    const QAudio::Error error = m_sink->error();
    if (m_sink->state() == QAudio::StoppedState
        || (error != QAudio::NoError && error != QAudio::UnderrunError)) {
        fail(QStringLiteral("Sound stopped on the audio output \"%1\": the sound server "
                            "reported an error or went away")
                 .arg(deviceName()));
        return;
    }
    if (!m_active) {
        // The last sound has had time to play out: pause the stream and stop ticking.
        if (m_sinceFinished.isValid() && m_sinceFinished.elapsed() > drainMs()) {
            m_sink->suspend();
            m_ticker.stop();
        }
        return;
    }

    feed();
    const qint64 written = m_dropped + m_written;
    const qint64 total = m_dropped + m_pcm.size();
    const qint64 totalMs = total / SpeechClip::BytesPerMs;
    const qint64 writtenMs = written / SpeechClip::BytesPerMs;
    const qint64 streamMs = m_sink->processedUSecs() / 1000 - m_startBytes / SpeechClip::BytesPerMs;
    const qint64 processedMs = std::clamp<qint64>(streamMs, 0, writtenMs);
    if (processedMs != m_lastProcessedMs)
        Q_EMIT positionChanged(m_sound, int(processedMs));

    // The end is every byte handed over and the last of it played. The position may lag
    // behind the server, so enough time after the last byte was handed over counts too.
    if (m_ended && written == total) {
        if (!m_sinceHandedOver.isValid())
            m_sinceHandedOver.start();
        if (processedMs >= totalMs - TickMs || m_sinceHandedOver.elapsed() > drainMs()) {
            const quint64 sound = m_sound;
            Q_EMIT positionChanged(sound, int(totalMs));
            forgetSound();
            m_sinceFinished.start();
            Q_EMIT finished(sound);
            return;
        }
    }

    // A server that vanished may leave the sink silently stuck: neither taking nor playing.
    const bool progressed = processedMs != m_lastProcessedMs || written != m_lastWritten;
    m_lastProcessedMs = processedMs;
    m_lastWritten = written;
    const bool owed = written < total || processedMs + 100 < writtenMs;
    if (progressed || !owed) {
        m_sinceProgress.start();
    } else if (m_sinceProgress.elapsed() > StallMs) {
        fail(QStringLiteral("Sound stopped on the audio output \"%1\": nothing was played for "
                            "%2 seconds (did the sound server go away?)")
                 .arg(deviceName())
                 .arg(StallMs / 1000));
    }
}

void AudioSinkWorker::fail(const QString &message)
{
    const quint64 sound = m_sound;
    stop();
    Q_EMIT failed(sound, message);
}

QString AudioSinkWorker::deviceName() const
{
    return m_device.description().isEmpty() ? QString::fromUtf8(m_device.id())
                                            : m_device.description();
}
