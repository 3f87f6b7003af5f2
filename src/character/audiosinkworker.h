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
 * short buffer. Between sounds the stream stays open, paused, so that the next sound is heard
 * a few milliseconds after it is handed over instead of after the server has set up a stream
 * and finished whatever stretch of output it had already committed to; stop() closes it, so
 * that nothing still buffered is heard.
 *
 * It reports the playback position, the end of a sound once every byte has been played, and
 * a sink that stopped making progress.
 */
class AudioSinkWorker : public QObject
{
    Q_OBJECT
public:
    // A sound whose playback makes no progress for this long has lost its sound server. A null
    // sink was seen to pause for over a second now and then: stay well clear of that.
    static constexpr int StallMs = 5000;
    static constexpr int TickMs = 20;
    // Asked of the sound server (which grants about 70 ms): a sound is heard about this much
    // after it is handed over, at most. A feeder held up for longer leaves a gap of silence.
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
    bool open(const QAudioDevice &device);
    void close();
    void forgetSound();
    void tick();
    void feed();
    void fail(const QString &message);
    QString deviceName() const;
    // How long the server may take to play out what it was last given.
    qint64 drainMs() const;

    // The stream, open from the first sound until stop() or a failure.
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_input = nullptr; // owned by m_sink
    QAudioDevice m_device;
    qint64 m_streamBytes = 0; // handed to the stream since it was opened
    QTimer m_ticker;
    QElapsedTimer m_sinceFinished; // the last sound's end, until the stream pauses

    // The sound playing, if any.
    quint64 m_sound = 0;
    bool m_active = false;
    bool m_ended = false;
    QByteArray m_pcm; // what is still to be handed over, from m_written on
    qint64 m_written = 0;
    qint64 m_dropped = 0;    // bytes already handed over and no longer kept
    qint64 m_startBytes = 0; // m_streamBytes when the sound began
    QElapsedTimer m_sinceProgress;
    QElapsedTimer m_sinceHandedOver;
    qint64 m_lastProcessedMs = -1;
    qint64 m_lastWritten = -1;
};

#endif
