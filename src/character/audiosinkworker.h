// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_AUDIOSINKWORKER_H
#define TALVORO_AUDIOSINKWORKER_H

#include <QAudioDevice>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class QAudioSink;
class QIODevice;

/**
 * @brief The QAudioSink and the sound it plays, on the audio thread.
 *
 * Living apart from the UI thread, the sink plays on while the UI is busy. The sound is pushed
 * to the sound server as soon as it arrives and topped up as the server makes room, with a
 * short buffer, so that a reply is heard a few milliseconds after it is handed over. It reports
 * the playback position, the end of a sound once every byte has been played, and a sink that
 * stopped making progress.
 */
class AudioSinkWorker : public QObject
{
    Q_OBJECT
public:
    // A sound whose playback makes no progress for this long has lost its sound server. A null
    // sink was seen to pause for over a second now and then: stay well clear of that.
    static constexpr int StallMs = 5000;
    static constexpr int TickMs = 20;
    // Asked of the sound server: sound is heard about this much after it is handed over, at
    // most. Five ticks of the feeder, so that a busy machine does not starve the sink.
    static constexpr int BufferMs = 100;

    explicit AudioSinkWorker(QObject *parent = nullptr);
    ~AudioSinkWorker() override;

public Q_SLOTS:
    void begin(quint64 sound, const QAudioDevice &device);
    void append(quint64 sound, const QByteArray &pcm);
    void finish(quint64 sound);
    void stop();

Q_SIGNALS:
    void positionChanged(quint64 sound, int ms);
    void finished(quint64 sound);
    void failed(quint64 sound, const QString &message);

private:
    void tick();
    void feed();
    void fail(const QString &message);
    QString deviceName() const;

    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_input = nullptr; // owned by m_sink
    QByteArray m_pcm;             // what is still to be handed over, from m_written on
    qint64 m_written = 0;
    qint64 m_dropped = 0; // bytes already handed over and no longer kept
    QAudioDevice m_device;
    QTimer m_ticker;
    QElapsedTimer m_sinceProgress;
    QElapsedTimer m_sinceDrained;
    quint64 m_sound = 0;
    qint64 m_lastProcessedMs = -1;
    qint64 m_lastWritten = -1;
    bool m_ended = false;
};

#endif
