// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SINKAUDIOOUTPUT_H
#define TALVORO_SINKAUDIOOUTPUT_H

#include "audiooutput.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QTimer>

class AudioSinkWorker;
class QThread;

/**
 * @brief Plays through the system's default audio output, with the sink on its own thread.
 *
 * The sound server is watched from here, not from the audio thread, which a server that stops
 * answering can hold up: sound owed that makes no progress for StallMs is reported as a failure.
 * Destroying it never waits long: a thread stuck in the sound server is left behind.
 */
class SinkAudioOutput : public AudioOutput
{
    Q_OBJECT
public:
    static constexpr int StallMs = 5000;

    explicit SinkAudioOutput(QObject *parent = nullptr);
    ~SinkAudioOutput() override;

    // Whether an audio thread stuck in the sound server was left behind: the process must then
    // end without tearing down Qt's sound server connection, which that thread still waits on.
    static bool leftAThreadBehind();

    bool isAvailable(QString *error) override;
    void begin() override;
    void append(const QByteArray &pcm) override;
    void finish() override;
    void stop() override;

Q_SIGNALS:
    // Calls to the worker on the audio thread. Qt copies the arguments into each queued call,
    // so nothing of this thread's is touched over there.
    void beginOnWorker(quint64 sound, const QAudioDevice &device, QPrivateSignal);
    void appendOnWorker(quint64 sound, const QByteArray &pcm, QPrivateSignal);
    void finishOnWorker(quint64 sound, QPrivateSignal);
    void stopOnWorker(QPrivateSignal);

private:
    void watch();
    void report(const QString &message);

    QThread *m_thread;
    AudioSinkWorker *m_worker;
    quint64 m_sound = 0;
    bool m_playing = false;
    qint64 m_owedBytes = 0; // handed over for the current sound
    int m_positionMs = 0;
    bool m_finishing = false;
    QElapsedTimer m_sinceNews; // since the audio thread last told of progress
    QTimer m_watchdog;
};

#endif
