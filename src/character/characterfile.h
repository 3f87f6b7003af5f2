// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_CHARACTERFILE_H
#define TALVORO_CHARACTERFILE_H

#include "characteranimations.h"
#include "voicesettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/**
 * @brief A character file, read and checked: identifier, art, animations and voice.
 *
 * The format is documented in docs/character-format.md.
 */
class CharacterFile
{
public:
    // Files larger than this are refused before they are read.
    static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

    // Finds a bare file name in dirs, in order. A name with a directory part is refused.
    // Returns the full path, or an empty string and *error.
    static QString locate(const QString &fileName, const QStringList &dirs, QString *error);
    // Reads and checks the file at path. On failure *error names the file and the fault.
    static std::optional<CharacterFile> read(const QString &path, QString *error);
    // The same, from bytes already in memory; origin names them in messages.
    static std::optional<CharacterFile> parse(const QByteArray &bytes, const QString &origin,
                                              QString *error);

    QString identifier() const { return m_identifier; }
    QByteArray svg() const { return m_svg; } // checked: no external references
    VoiceSettings voice() const { return m_voice; }
    CharacterAnimations animations() const { return m_animations; }

private:
    friend class CharacterFileParser;
    QString m_identifier;
    QByteArray m_svg;
    VoiceSettings m_voice;
    CharacterAnimations m_animations;
};

#endif
