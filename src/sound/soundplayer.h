// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SOUNDPLAYER_H
#define TALVORO_SOUNDPLAYER_H

#include "soundidentity.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

/**
 * @brief Plays one sound at a time, signed 16-bit PCM, on the sound server's default output.
 *
 * A client of the PulseAudio protocol on a thread of its own; nothing here waits on the server
 * but waitForServer(). Every sound is a stream of its own on the default output, so an output
 * the player picks takes the next sound, and the server moves a playing stream off an output
 * that goes away. The position and the end come from the server's playback clock, latency
 * included: finished() comes once the last sample has been heard, and an output that sleeps
 * holds the sound back rather than losing it.
 *
 * A lost server is reconnected in the background; the sound it cut is played again from its
 * start, and a sound begun meanwhile waits. Only a server gone, or not answering, for
 * ServerGoneMs while a sound is owed is reported, through failed().
 */
class SoundPlayer : public QObject
{
    Q_OBJECT
public:
    static constexpr int ServerGoneMs = 10'000;

    SoundPlayer(const SoundIdentity &identity, int sampleRate, int channels,
                QObject *parent = nullptr);
    ~SoundPlayer() override;

    // Waits at most timeoutMs for the server's first answer: for start-up, before there is
    // anything to keep responsive. False, and why in *error, if none came.
    bool waitForServer(int timeoutMs, QString *error);
    // The output the sound goes to, as the server describes it; where the server was looked
    // for while none has answered.
    QString outputName() const;
    // Where the client looks for the server, as messages name it.
    static QString serverAddress();

    // Begins a new sound, cutting any other.
    void begin();
    void append(const QByteArray &pcm);
    // Nothing more will be appended: finished() comes once all of it has been heard.
    void finish();
    // Cuts the sound at once; nothing more is reported of it.
    void stop();

Q_SIGNALS:
    // Milliseconds of the current sound heard so far.
    void positionChanged(qint64 ms);
    void finished();
    void failed(const QString &message);

private:
    struct Engine;
    // Passes on what the sound thread reported.
    Q_INVOKABLE void deliver();

    std::unique_ptr<Engine> m_engine;
    quint64 m_sound = 0;
    bool m_playing = false;
};

#endif
