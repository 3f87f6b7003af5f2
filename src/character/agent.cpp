// SPDX-License-Identifier: GPL-3.0-or-later
#include "agent.h"

#include "characterfile.h"
#include "figure.h"
#include "flitesynthesis.h"
#include "sinkaudiooutput.h"
#include "speakingcharacter.h"
#include "synthesiser.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <map>

class AgentControl::Private : public CharacterCollection
{
public:
    explicit Private(AgentControl *control)
        : q(control)
    { }

    bool load(const QString &id, const QString &fileName, QString *error) override;
    Character *character(const QString &id) const override;

    AgentControl *q;
    QStringList searchPath;
    AudioFactory makeAudio;
    FigureWrapper wrapFigure;
    std::map<QString, std::unique_ptr<SpeakingCharacter>> characters;
};

bool AgentControl::Private::load(const QString &id, const QString &fileName, QString *error)
{
    QString fault;
    auto refuse = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };

    const QString path = CharacterFile::locate(fileName, searchPath, &fault);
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
    std::unique_ptr<AudioOutput> audio =
        makeAudio ? makeAudio() : std::make_unique<SinkAudioOutput>();
    // Sound is the computer's, not the file's: say so without naming the file.
    if (!audio->isAvailable(&fault))
        return refuse(fault);
    std::unique_ptr<Figure> figure = Figure::create(*file, &fault);
    if (!figure)
        return refuse(QStringLiteral("Cannot load the character %1: %2").arg(where, fault));
    if (wrapFigure)
        figure = wrapFigure(std::move(figure));

    auto character = std::make_unique<SpeakingCharacter>(
        std::move(figure), std::move(audio), std::make_unique<FliteSynthesis>(file->voice()));
    QObject::connect(character.get(), &SpeakingCharacter::failed, q, &AgentControl::failed);
    characters[id] = std::move(character);
    return true;
}

Character *AgentControl::Private::character(const QString &id) const
{
    const auto it = characters.find(id);
    return it == characters.end() ? nullptr : it->second.get();
}

AgentControl::AgentControl(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this))
{
    d->searchPath << QCoreApplication::applicationDirPath();
    for (const QString &dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        d->searchPath << QDir(dir).filePath(QStringLiteral("talvoro"));
}

AgentControl::~AgentControl() = default;

CharacterCollection &AgentControl::characters()
{
    return *d;
}

QStringList AgentControl::searchPath() const
{
    return d->searchPath;
}

void AgentControl::setSearchPath(const QStringList &dirs)
{
    d->searchPath = dirs;
}

void AgentControl::setAudioFactory(AudioFactory make)
{
    d->makeAudio = std::move(make);
}

void AgentControl::setFigureWrapper(FigureWrapper wrap)
{
    d->wrapFigure = std::move(wrap);
}
