// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SINKAUDIOOUTPUT_H
#define TALVORO_SINKAUDIOOUTPUT_H

#include "audiooutput.h"

#include <QAudioDevice>

class AudioSinkWorker;
class QThread;

/**
 * @brief Plays through the system's default audio output, with the sink on its own thread.
 *
 * Destroying it never waits long: a thread stuck in the sound server is left behind.
 */
class SinkAudioOutput : public AudioOutput
{
    Q_OBJECT
public:
    explicit SinkAudioOutput(QObject *parent = nullptr);
    ~SinkAudioOutput() override;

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
    QThread *m_thread;
    AudioSinkWorker *m_worker;
    quint64 m_sound = 0;
    bool m_playing = false;
};

#endif
