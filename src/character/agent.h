// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_AGENT_H
#define TALVORO_AGENT_H

#include "character.h"

#include <QStringList>

#include <map>
#include <memory>

class AudioOutput;
class CharacterFile;
class Figure;
class SpeakingCharacter;

/**
 * @brief What a loaded character is made of besides its voice: where its sound goes and the
 * figure that is seen.
 *
 * As it stands, the sound server and the figure drawn from the file's art. Tests and
 * benchmarks derive from it to watch the sound, take it in faster than real time, or let
 * the figure's moves take no time.
 */
class CharacterParts
{
public:
    virtual ~CharacterParts();
    virtual std::unique_ptr<AudioOutput> makeAudio(const CharacterFile &file);
    // Null and *error on failure.
    virtual std::unique_ptr<Figure> makeFigure(const CharacterFile &file, QString *error);
};

/** @brief The speaking-character control: loads characters from their files. */
class AgentControl : public CharacterCollection
{
    Q_OBJECT
public:
    explicit AgentControl(std::unique_ptr<CharacterParts> parts = nullptr,
                          QObject *parent = nullptr);
    ~AgentControl() override;

    bool load(const QString &id, const QString &fileName, QString *error) override;
    Character *character(const QString &id) const override;

    // Directories searched for a bare character file name, in order. By default the
    // directory of the executable, then share/talvoro in the installed data directories.
    QStringList searchPath() const;
    void setSearchPath(const QStringList &dirs);

private:
    std::unique_ptr<CharacterParts> m_parts;
    QStringList m_searchPath;
    std::map<QString, std::unique_ptr<SpeakingCharacter>> m_characters;
};

#endif
