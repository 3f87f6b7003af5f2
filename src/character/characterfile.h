// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_CHARACTERFILE_H
#define TALVORO_CHARACTERFILE_H

#include "voicesettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/** @brief One mouth shape of the art and the phonemes (flite's names) it is drawn for. */
struct MouthShape
{
    QString elementId;
    QStringList phonemes;
};

/** @brief Which elements of the art make up each pose, and how the character moves. */
struct CharacterAnimations
{
    QString body;                  // painted first, always (but while moving)
    QString moveBody;              // replaces body while moving
    QString eyesOpen;              // painted over the body
    QStringList blinkFrames;       // replace the open eyes for one blink, in order
    int blinkFrameMs = 60;         // how long each blink frame shows
    int blinkMinIntervalMs = 1500; // open eyes last between these two, drawn at random
    int blinkMaxIntervalMs = 5000;
    QString mouthClosed; // silence, and every phoneme without a shape of its own
    QList<MouthShape> mouthShapes;
    int appearMs = 500;         // growing out of the ground when first shown
    double moveLeanDegrees = 0; // tilt while moving, clockwise when heading right
};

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
