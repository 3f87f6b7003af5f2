// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_AUDIOSINKWORKER_H
#define TALVORO_AUDIOSINKWORKER_H

#include <QAudioDevice>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class PcmSource;
class QAudioSink;

/**
 * @brief The QAudioSink and the memory it plays from, on the audio thread.
 *
 * Living apart from the UI thread, the sink plays on while the UI is busy. It reports the
 * playback position, the end of a sound once every byte has been played, and a sink that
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
    void fail(const QString &message);
    QString deviceName() const;

    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<PcmSource> m_source;
    QAudioDevice m_device;
    QTimer m_ticker;
    QElapsedTimer m_sinceProgress;
    QElapsedTimer m_sinceDrained;
    quint64 m_sound = 0;
    qint64 m_lastProcessedMs = -1;
    qint64 m_lastConsumed = -1;
    bool m_finishing = false;
};

#endif
