// SPDX-License-Identifier: GPL-3.0-or-later
#include "audiosinkworker.h"

#include "speechclip.h"

#include <QAudioSink>
#include <QIODevice>

/** @brief The sound in memory, read by the sink as it plays; grows while it plays. */
class PcmSource : public QIODevice
{
public:
    PcmSource() { open(QIODevice::ReadOnly); }

    void add(const QByteArray &pcm)
    {
        m_data += pcm;
        Q_EMIT readyRead(); // wakes a sink that went idle waiting for data
    }
    void close() override
    {
        m_ended = true;
        QIODevice::close();
    }
    void end() { m_ended = true; }
    qint64 consumed() const { return m_read; }
    qint64 total() const { return m_data.size(); }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_ended && m_read == m_data.size(); }
    qint64 bytesAvailable() const override
    {
        return m_data.size() - m_read + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, qint64(m_data.size()) - m_read);
        memcpy(data, m_data.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
    bool m_ended = false;
};

AudioSinkWorker::AudioSinkWorker(QObject *parent)
    : QObject(parent)
    , m_ticker(this)
{
    m_ticker.setInterval(TickMs);
    connect(&m_ticker, &QTimer::timeout, this, &AudioSinkWorker::tick);
}

AudioSinkWorker::~AudioSinkWorker()
{
    stop();
}

void AudioSinkWorker::begin(quint64 sound, const QAudioDevice &device)
{
    stop();
    m_sound = sound;
    m_device = device;
    m_finishing = false;
    m_lastProcessedMs = -1;
    m_lastConsumed = -1;

    QAudioFormat format;
    format.setSampleRate(SpeechClip::SampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    m_source = std::make_unique<PcmSource>();
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->start(m_source.get());
    if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        fail(QStringLiteral("Cannot play sound on the audio output \"%1\": it could not be "
                            "opened (is the sound server running?)")
                 .arg(deviceName()));
        return;
    }
    m_sinceProgress.start();
    m_ticker.start();
}

void AudioSinkWorker::append(quint64 sound, const QByteArray &pcm)
{
    if (sound == m_sound && m_source)
        m_source->add(pcm);
}

void AudioSinkWorker::finish(quint64 sound)
{
    if (sound != m_sound || !m_source)
        return;
    m_source->end();
    m_finishing = true;
    m_sinceDrained.invalidate();
    tick();
}

void AudioSinkWorker::stop()
{
    m_ticker.stop();
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
    }
    m_source.reset();
    m_finishing = false;
}

void AudioSinkWorker::tick()
{
    if (!m_sink || !m_source)
        return;
    const QAudio::Error error = m_sink->error();
    if (m_sink->state() == QAudio::StoppedState
        || (error != QAudio::NoError && error != QAudio::UnderrunError)) {
        fail(QStringLiteral("Sound stopped on the audio output \"%1\": the sound server "
                            "reported an error or went away")
                 .arg(deviceName()));
        return;
    }

    const qint64 totalMs = m_source->total() / SpeechClip::BytesPerMs;
    const qint64 consumedMs = m_source->consumed() / SpeechClip::BytesPerMs;
    const qint64 processedMs = std::min(m_sink->processedUSecs() / 1000, consumedMs);
    if (processedMs != m_lastProcessedMs)
        Q_EMIT positionChanged(m_sound, int(processedMs));

    // Idle alone is no end: the sink also idles when it ran dry waiting for the next piece.
    // The end is every byte handed over, the sink idle, and the last of it played; the
    // position may lag behind the sink's buffer, so idling long enough counts too.
    if (m_finishing && m_source->atEnd() && m_sink->state() == QAudio::IdleState) {
        if (!m_sinceDrained.isValid())
            m_sinceDrained.start();
        const qint64 bufferMs = m_sink->bufferSize() / SpeechClip::BytesPerMs;
        if (processedMs >= totalMs - TickMs || m_sinceDrained.elapsed() > bufferMs + 250) {
            const quint64 sound = m_sound;
            Q_EMIT positionChanged(sound, int(totalMs));
            stop();
            Q_EMIT finished(sound);
            return;
        }
    }

    // A server that vanished may leave the sink silently stuck: neither reading nor playing.
    const bool progressed =
        processedMs != m_lastProcessedMs || m_source->consumed() != m_lastConsumed;
    m_lastProcessedMs = processedMs;
    m_lastConsumed = m_source->consumed();
    const bool owed = m_source->consumed() < m_source->total() || processedMs + 100 < consumedMs;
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
