// SPDX-License-Identifier: GPL-3.0-or-later
#include "agent.h"

#include "animatedfigure.h"
#include "characterfile.h"
#include "flitesynthesis.h"
#include "sinkaudiooutput.h"
#include "speakingcharacter.h"
#include "synthesiser.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

CharacterParts::~CharacterParts() = default;

// The sound output is named by the character file's identifier.
std::unique_ptr<AudioOutput> CharacterParts::makeAudio(const CharacterFile &file)
{
    return std::make_unique<SinkAudioOutput>(file.identifier());
}

std::unique_ptr<Figure> CharacterParts::makeFigure(const CharacterFile &file, QString *error)
{
    return AnimatedFigure::create(file.identifier(), file.svg(), file.animations(), error);
}

// A null parts falls back to the default CharacterParts, so makeAudio and makeFigure always have
// an object to call.
AgentControl::AgentControl(std::unique_ptr<CharacterParts> parts, QObject *parent)
    : CharacterCollection(parent)
    , m_parts(parts ? std::move(parts) : std::make_unique<CharacterParts>())
{
    // The search order is the executable's directory first, then a talvoro subdirectory of each
    // generic data location, in the order Qt lists them.
    m_searchPath << QCoreApplication::applicationDirPath();
    for (const QString &dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        m_searchPath << QDir(dir).filePath(QStringLiteral("talvoro"));
}

AgentControl::~AgentControl() = default;

bool AgentControl::load(const QString &id, const QString &fileName, QString *error)
{
    QString fault;
    // Writes the message only when the caller gave a place for it, and always yields false for
    // load to return.
    auto refuse = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };

    // The steps run in order: locate, read, voice, sound, figure. A failure stops before any later
    // part is built. Messages from locating and reading are passed on as they are.
    const QString path = CharacterFile::locate(fileName, m_searchPath, &fault);
    if (path.isEmpty())
        return refuse(fault);
    const std::optional<CharacterFile> file = CharacterFile::read(path, &fault);
    if (!file)
        return refuse(fault);
    const QString where = QDir::toNativeSeparators(path);
    if (!Synthesiser::hasVoice(file->voice().voice)) {
        return refuse(QStringLiteral("%1: the voice \"%2\" is not available")
                          .arg(where, file->voice().voice));
    }
    // The sound output is made and checked before the figure, so a missing sound server is
    // reported even when the art would load.
    std::unique_ptr<AudioOutput> audio = m_parts->makeAudio(*file);
    // Sound is the computer's, not the file's: say so without naming the file.
    if (!audio->isAvailable(&fault))
        return refuse(fault);
    std::unique_ptr<Figure> figure = m_parts->makeFigure(*file, &fault);
    if (!figure)
        return refuse(QStringLiteral("Cannot load the character %1: %2").arg(where, fault));

    auto character = std::make_unique<SpeakingCharacter>(
        std::move(figure), std::move(audio), std::make_unique<FliteSynthesis>(file->voice()));
    // A failure of the character is forwarded as the collection's own failed signal.
    connect(character.get(), &SpeakingCharacter::failed, this, &CharacterCollection::failed);
    // Loaded as the program starts: its window comes first.
    character->holdVoiceUntilFirstFrame();
    // Loading again under an id that is already used replaces the earlier character and destroys
    // it.
    m_characters[id] = std::move(character);
    return true;
}

Character *AgentControl::character(const QString &id) const
{
    const auto it = m_characters.find(id);
    // An id never loaded gives null.
    return it == m_characters.end() ? nullptr : it->second.get();
}

QStringList AgentControl::searchPath() const
{
    return m_searchPath;
}

void AgentControl::setSearchPath(const QStringList &dirs)
{
    // Replaces the whole list, defaults included. Only later calls to load see the change.
    m_searchPath = dirs;
}
