// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_MEMORYAUDIOOUTPUT_H
#define TALVORO_MEMORYAUDIOOUTPUT_H

#include "audiooutput.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>

#include <optional>

/**
 * @brief An audio output that plays into memory: for writing speech to a file, or for playing
 * at a speaker's pace where no sound device is wanted.
 *
 * Immediate pace plays a finished sound as soon as the event loop runs; real-time pace plays
 * at the speed of a speaker. A derived output may set the pace itself, through playOn().
 */
class MemoryAudioOutput : public AudioOutput
{
    Q_OBJECT
public:
    enum class Pace { Immediate, RealTime };

    explicit MemoryAudioOutput(Pace pace, QObject *parent = nullptr);

    bool isAvailable(QString *error) override;
    void begin() override;
    void append(const QByteArray &pcm) override;
    void finish() override;
    void stop() override;

    bool isPlaying() const { return m_playing; }
    int positionMs() const;
    int handedOverMs() const;
    // Every sound begun, as far as it was handed over, oldest first.
    QList<QByteArray> sounds() const { return m_sounds; }
    // What was actually played of every sound, one after the other.
    QByteArray played() const { return m_played; }

protected:
    // An output that plays only as far as playOn() says.
    explicit MemoryAudioOutput(QObject *parent = nullptr);
    // Plays ms more of what has been handed over.
    void playOn(qint64 ms);

private:
    void playTo(qsizetype bytes);
    void tick();

    std::optional<Pace> m_pace; // none: the derived output sets it
    QList<QByteArray> m_sounds;
    QByteArray m_played;
    qsizetype m_position = 0;
    bool m_playing = false;
    bool m_finishing = false;
    quint64 m_serial = 0;
    QTimer m_ticker;
    QElapsedTimer m_clock;
};

#endif
