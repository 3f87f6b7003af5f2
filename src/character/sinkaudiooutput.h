// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SINKAUDIOOUTPUT_H
#define TALVORO_SINKAUDIOOUTPUT_H

#include "audiooutput.h"

class SoundPlayer;

/**
 * @brief The character's voice on the player's sound server, as the desktop's mixer shows it:
 * the application, its icon, a game's sound, and whose voice it is.
 */
class SinkAudioOutput : public AudioOutput
{
    Q_OBJECT
public:
    // How long start-up waits for the sound server's first answer at most.
    static constexpr int AnswerWaitMs = 3000;

    // speaker names whose voice plays, as the mixer shows it.
    explicit SinkAudioOutput(const QString &speaker = QStringLiteral("Talvoro"),
                             QObject *parent = nullptr);
    ~SinkAudioOutput() override;

    bool isAvailable(QString *error) override;
    void begin() override;
    void append(const QByteArray &pcm) override;
    void finish() override;
    void stop() override;

private:
    SoundPlayer *m_player;
};

#endif
