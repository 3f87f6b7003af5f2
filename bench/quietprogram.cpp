// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for launching the game: the same program, window, controls, pictures and start-up,
// with a character that does nothing (no file read, no voice, no sound, no window of its own).
#include "character.h"
#include "program.h"
#include "randomsource.h"

/** @brief A character that takes every request and does nothing with it. */
class QuietCharacter : public Character
{
public:
    bool show(bool, QString *) override { return true; }
    bool setLanguageId(int id, QString *) override
    {
        m_languageId = id;
        return true;
    }
    int languageId() const override { return m_languageId; }
    void setAvoidRect(const QRect &, const QRegion &) override { }
    QWindow *window() const override { return nullptr; }
    void speak(const QString &) override { }
    void moveTo(int, int, MoveSpeed) override { }
    void stop() override { }

private:
    int m_languageId = UnitedStatesEnglish;
};

/** @brief Loads every character at once, as the quiet one. */
class QuietCharacters : public CharacterCollection
{
public:
    bool load(const QString &, const QString &, QString *) override { return true; }
    Character *character(const QString &) const override
    {
        return const_cast<QuietCharacter *>(&m_character);
    }

private:
    QuietCharacter m_character;
};

int main(int argc, char *argv[])
{
    ClockSeededRandom random;
    return Program::main(argc, argv, random, [] { return std::make_unique<QuietCharacters>(); });
}
