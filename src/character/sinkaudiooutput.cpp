// SPDX-License-Identifier: GPL-3.0-or-later
#include "sinkaudiooutput.h"

#include "audiosinkworker.h"
#include "speechclip.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QThread>

namespace {

constexpr int QuitWaitMs = 300;

QString describe(const QAudioDevice &device)
{
    return device.description().isEmpty() ? QString::fromUtf8(device.id()) : device.description();
}

} // namespace

SinkAudioOutput::SinkAudioOutput(QObject *parent)
    : AudioOutput(parent)
    , m_thread(new QThread)
    , m_worker(new AudioSinkWorker)
{
    m_thread->setObjectName(QStringLiteral("audio"));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(this, &SinkAudioOutput::beginOnWorker, m_worker, &AudioSinkWorker::begin);
    connect(this, &SinkAudioOutput::appendOnWorker, m_worker, &AudioSinkWorker::append);
    connect(this, &SinkAudioOutput::finishOnWorker, m_worker, &AudioSinkWorker::finish);
    connect(this, &SinkAudioOutput::stopOnWorker, m_worker, &AudioSinkWorker::stop);

    // Reports of a sound that has since been stopped or replaced are dropped here.
    connect(m_worker, &AudioSinkWorker::positionChanged, this, [this](quint64 sound, int ms) {
        if (m_playing && sound == m_sound)
            Q_EMIT positionChanged(ms);
    });
    connect(m_worker, &AudioSinkWorker::finished, this, [this](quint64 sound) {
        if (m_playing && sound == m_sound) {
            m_playing = false;
            Q_EMIT finished();
        }
    });
    connect(m_worker, &AudioSinkWorker::failed, this,
            [this](quint64 sound, const QString &message) {
                if (m_playing && sound == m_sound) {
                    m_playing = false;
                    Q_EMIT failed(message);
                }
            });
    m_thread->start();
}

SinkAudioOutput::~SinkAudioOutput()
{
    disconnect(m_worker, nullptr, this, nullptr);
    Q_EMIT stopOnWorker(QPrivateSignal());
    m_thread->quit();
    if (m_thread->wait(QuitWaitMs)) {
        delete m_thread;
    } else {
        // Stuck in the sound server: leave it behind rather than hang the quitting program.
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    }
}

bool SinkAudioOutput::isAvailable(QString *error)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QString message;
    if (device.isNull()) {
        message = QStringLiteral("No audio output device: the character cannot speak without "
                                 "a sound server (PulseAudio or PipeWire) with an output");
    } else {
        QAudioFormat format;
        format.setSampleRate(SpeechClip::SampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            message = QStringLiteral("The audio output \"%1\" cannot play 16 kHz mono sound")
                          .arg(describe(device));
    }
    if (message.isEmpty())
        return true;
    if (error)
        *error = message;
    return false;
}

void SinkAudioOutput::begin()
{
    ++m_sound;
    m_playing = true;
    Q_EMIT beginOnWorker(m_sound, QMediaDevices::defaultAudioOutput(), QPrivateSignal());
}

void SinkAudioOutput::append(const QByteArray &pcm)
{
    if (m_playing)
        Q_EMIT appendOnWorker(m_sound, pcm, QPrivateSignal());
}

void SinkAudioOutput::finish()
{
    if (m_playing)
        Q_EMIT finishOnWorker(m_sound, QPrivateSignal());
}

void SinkAudioOutput::stop()
{
    if (!m_playing)
        return;
    m_playing = false;
    ++m_sound;
    Q_EMIT stopOnWorker(QPrivateSignal());
}
