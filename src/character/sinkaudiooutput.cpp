// SPDX-License-Identifier: GPL-3.0-or-later
#include "sinkaudiooutput.h"

#include "audiosinkworker.h"
#include "speechaudio.h"
#include "speechclip.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QThread>

#include <atomic>

namespace {

constexpr int QuitWaitMs = 300;
constexpr int WatchMs = 250;

std::atomic_bool threadLeftBehind = false;

// Where the sound server was looked for, as the PulseAudio client library looks.
QString soundServerLookedFor()
{
#ifdef Q_OS_LINUX
    if (const QString server = qEnvironmentVariable("PULSE_SERVER"); !server.isEmpty())
        return QStringLiteral("%1 (from PULSE_SERVER)").arg(server);
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); !runtime.isEmpty())
        return runtime + QStringLiteral("/pulse/native");
    return QStringLiteral("the default place (XDG_RUNTIME_DIR is not set)");
#else
    return QStringLiteral("the system's default audio output");
#endif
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
        if (m_playing && sound == m_sound) {
            m_positionMs = ms;
            m_sinceNews.start();
            Q_EMIT positionChanged(ms);
        }
    });
    connect(m_worker, &AudioSinkWorker::finished, this, [this](quint64 sound) {
        if (m_playing && sound == m_sound) {
            m_playing = false;
            m_watchdog.stop();
            Q_EMIT finished();
        }
    });
    connect(m_worker, &AudioSinkWorker::failed, this,
            [this](quint64 sound, const QString &message) {
                if (m_playing && sound == m_sound)
                    report(message);
            });
    m_watchdog.setInterval(WatchMs);
    connect(&m_watchdog, &QTimer::timeout, this, &SinkAudioOutput::watch);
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
        threadLeftBehind = true;
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    }
}

bool SinkAudioOutput::leftAThreadBehind()
{
    return threadLeftBehind;
}

bool SinkAudioOutput::isAvailable(QString *error)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QString message;
    if (device.isNull()) {
        message = QStringLiteral("No audio output device: no sound server answered at %1. The "
                                 "character speaks through PulseAudio, or PipeWire with its "
                                 "PulseAudio service: start it before the game")
                      .arg(soundServerLookedFor());
    } else if (!device.isFormatSupported(SpeechAudio::format())) {
        message = QStringLiteral("The audio output \"%1\" cannot play 16 kHz mono sound")
                      .arg(SpeechAudio::deviceName(device));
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
    m_owedBytes = 0;
    m_positionMs = 0;
    m_finishing = false;
    m_sinceNews.start();
    m_watchdog.start();
    Q_EMIT beginOnWorker(m_sound, QMediaDevices::defaultAudioOutput(), QPrivateSignal());
}

void SinkAudioOutput::append(const QByteArray &pcm)
{
    if (!m_playing)
        return;
    // Waiting for sound that has not come is no stall.
    if (m_owedBytes / SpeechClip::BytesPerMs <= m_positionMs)
        m_sinceNews.start();
    m_owedBytes += pcm.size();
    Q_EMIT appendOnWorker(m_sound, pcm, QPrivateSignal());
}

void SinkAudioOutput::finish()
{
    if (!m_playing)
        return;
    m_finishing = true;
    Q_EMIT finishOnWorker(m_sound, QPrivateSignal());
}

void SinkAudioOutput::stop()
{
    if (!m_playing)
        return;
    m_playing = false;
    m_watchdog.stop();
    ++m_sound;
    Q_EMIT stopOnWorker(QPrivateSignal());
}

void SinkAudioOutput::watch()
{
    // Sound handed over and not played, or an end asked for and not reached.
    const bool owed = m_finishing || m_owedBytes / SpeechClip::BytesPerMs > m_positionMs + 100;
    if (!owed) {
        m_sinceNews.start();
        return;
    }
    if (m_sinceNews.elapsed() > StallMs)
        report(QStringLiteral("Sound stopped on the audio output \"%1\": nothing was played for "
                              "%2 seconds (the sound server does not answer)")
                   .arg(SpeechAudio::deviceName(QMediaDevices::defaultAudioOutput()))
                   .arg(StallMs / 1000));
}

void SinkAudioOutput::report(const QString &message)
{
    stop();
    Q_EMIT failed(message);
}
