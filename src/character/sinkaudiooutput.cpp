// SPDX-License-Identifier: GPL-3.0-or-later
#include "sinkaudiooutput.h"

#include "soundplayer.h"
#include "speechclip.h"

#include <QGuiApplication>

namespace {

// The mixer shows the application name, falling back to "Talvoro" when none is set, a fixed icon
// and game role, and a media name such as "Talvoro speaking".
SoundIdentity identity(const QString &speaker)
{
    SoundIdentity id;
    id.applicationName = QCoreApplication::applicationName().isEmpty()
        ? QStringLiteral("Talvoro")
        : QCoreApplication::applicationName();
    // The desktop entry the program named, and its icon, as the mixer looks them up.
    id.applicationId = QGuiApplication::desktopFileName();
    id.iconName = QStringLiteral("talvoro");
    id.role = QStringLiteral("game");
    id.mediaName = QStringLiteral("%1 speaking").arg(speaker);
    return id;
}

} // namespace

SinkAudioOutput::SinkAudioOutput(const QString &speaker, QObject *parent)
    : AudioOutput(parent)
    , m_player(new SoundPlayer(identity(speaker), SpeechClip::SampleRate, 1, this))
{
    // The player's qint64 position is narrowed to the int that AudioOutput reports.
    connect(m_player, &SoundPlayer::positionChanged, this,
            [this](qint64 ms) { Q_EMIT positionChanged(int(ms)); });
    // Finishing and failure pass straight through as the output's own signals.
    connect(m_player, &SoundPlayer::finished, this, &AudioOutput::finished);
    connect(m_player, &SoundPlayer::failed, this, &AudioOutput::failed);
}

SinkAudioOutput::~SinkAudioOutput() = default;

bool SinkAudioOutput::isAvailable(QString *error)
{
    QString why;
    // Blocks for up to AnswerWaitMs (3000 ms); on failure why holds the reason, which goes into
    // the message with the server address.
    if (m_player->waitForServer(AnswerWaitMs, &why))
        return true;
    if (error) {
        *error = QStringLiteral("No audio output device: no sound server answered at %1 (%2). "
                                "The character speaks through PulseAudio, or PipeWire with its "
                                "PulseAudio service: start it before the game")
                     .arg(SoundPlayer::serverAddress(), why);
    }
    return false;
}

void SinkAudioOutput::begin()
{
    // Playback calls go to the player unchanged; its signals report the outcome.
    m_player->begin();
}

void SinkAudioOutput::append(const QByteArray &pcm)
{
    m_player->append(pcm);
}

void SinkAudioOutput::finish()
{
    m_player->finish();
}

void SinkAudioOutput::stop()
{
    m_player->stop();
}
