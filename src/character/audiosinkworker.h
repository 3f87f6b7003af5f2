// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_AUDIOSINKWORKER_H
#define TALVORO_AUDIOSINKWORKER_H

#include <QAudioDevice>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class QAudioSink;
class QIODevice;

/**
 * @brief The QAudioSink and the sound it plays, on the audio thread.
 *
 * Living apart from the UI thread, the sink plays on while the UI is busy. The sound is pushed
 * to the sound server as soon as it arrives and topped up as the server makes room, with a
 * short buffer.
 *
 * Every sound plays on a stream of its own that has had nothing written to it before: a
 * stream that was paused and resumed, or that ran dry and was fed again, is handled unevenly
 * by sound servers (PipeWire's PulseAudio service drops the start of what comes after, or all
 * of it while another program records), whereas a fresh stream waits until it holds a
 * buffer's worth and then plays it whole. So that the next sound need not wait for a stream to
 * be set up, nor for the server to finish whatever stretch of output it committed to while no
 * stream was open, an empty stream stands by between sounds for a while.
 *
 * It reports the playback position and the end of a sound once every byte has been played.
 * Playback that makes no progress is taken up again on a fresh stream from where it stood; a
 * stream that broke or cannot be opened is reported as a failure.
 */
class AudioSinkWorker : public QObject
{
    Q_OBJECT
public:
    static constexpr int TickMs = 20;
    // Asked of the sound server (which grants about 70 ms): a sound is heard about this much
    // after it is handed over, at most. A feeder held up for longer leaves a gap of silence.
    static constexpr int BufferMs = 100;
    // Playback owed but not progressing for this long is taken up again on a fresh stream.
    static constexpr int RecoverMs = 1000;
    // How long an empty stream stands by after a sound: long enough for a reply to an answer,
    // short enough that the sound server can let its output rest.
    static constexpr int StandbyMs = 20000;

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
    // Replaces the stream with an empty one; false if none could be opened.
    bool freshStream();
    void closeStream();
    void buryRetired();
    void forgetSound();
    void tick();
    void feed();
    void recover();
    void fail(const QString &message);
    qint64 queuedBytes() const;

    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_input = nullptr; // owned by m_sink
    QAudioDevice m_device;
    qint64 m_streamBytes = 0;     // handed to the stream since it was opened
    QDeadlineTimer m_playedOutBy; // the earliest the stream can have played all it was given
    QTimer m_ticker;
    QTimer m_standby; // ends the empty stream's wait
    struct Retired
    {
        std::unique_ptr<QAudioSink> sink;
        QDeadlineTimer until;
    };
    std::vector<Retired> m_retired; // closed sinks, kept until Qt is done with them
    QTimer m_burial;
    QElapsedTimer m_sinceFinished; // the last sound's end, until its stream is replaced

    // The sound playing, if any.
    quint64 m_sound = 0;
    bool m_active = false;
    bool m_ended = false;
    QByteArray m_pcm; // what is still to be handed over, from m_written on
    qint64 m_written = 0;
    qint64 m_dropped = 0;       // bytes already handed over and no longer kept
    qint64 m_streamBase = 0;    // bytes of the sound played before the current stream took over
    qint64 m_heardOnStream = 0; // bytes of the current stream played, when it last told
    QElapsedTimer m_sinceProgress;
    QElapsedTimer m_sinceAttempt; // the last time a fresh stream was tried
    QElapsedTimer m_sinceHandedOver;
    qint64 m_lastProcessed = -1;
    qint64 m_lastWritten = -1;
};

#endif
