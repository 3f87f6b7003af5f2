// SPDX-License-Identifier: GPL-3.0-or-later
#include "verdicttable.h"

#include "statetext.h"

// This is the cell of a level that adds nothing: no line, and enableLevel 0, which names no level.
static VerdictTable::Extra nothing()
{
    return {};
}

static VerdictTable::Extra say(const QString &line)
{
    // This cell says one more line after the row's lines and enables no level.
    return { line, 0 };
}

static VerdictTable::Extra enable(int level)
{
    // Only the row for 10 uses these cells. The cell for each level 1 to 5 enables the option of
    // the level above it, so index 0 enables 2 and index 4 enables 6.
    return { QString(), level };
}

// Each row holds the score text, the lines said in order, whether the level is read, and one cell
// per level 1 to 5. Every announced word is one that Passwords::find accepts, apart from the small
// p in "password is dravo", which the table keeps as written. The row for 0 leaves its cells
// empty, which fits its readsLevel of false.
static const QList<VerdictTable::Row> &rows()
{
    // The odd spellings are deliberate and part of the character's voice: the spaces before
    // "!", "9 is your score", and "password is dravo" with a small p in two cells.
    static const QList<VerdictTable::Row> table = {
        { QStringLiteral("0"),
          { QStringLiteral("I think"), QStringLiteral("really poor"),
            QStringLiteral("Keep trying") },
          false,
          {} },
        { QStringLiteral("1"),
          { QStringLiteral("Your score is 1"), QStringLiteral("Quite bad!") },
          true,
          { nothing(), say(QStringLiteral("Password is garpu")), nothing(), nothing(),
            nothing() } },
        { QStringLiteral("2"),
          { QStringLiteral("Your score is 2"), QStringLiteral("Ok Do it again") },
          true,
          { nothing(), say(QStringLiteral("Password is tulvoni")), nothing(), nothing(),
            say(QStringLiteral("Password is garpu")) } },
        { QStringLiteral("3"),
          { QStringLiteral("Your score is 3"), QStringLiteral("You have to do more practice") },
          true,
          { nothing(), nothing(), say(QStringLiteral("Password is moru")), nothing(),
            say(QStringLiteral("Password is zep")) } },
        { QStringLiteral("4"),
          { QStringLiteral("Your score is 4"), QStringLiteral("Poor man"),
            QStringLiteral("You Death!") },
          true,
          { say(QStringLiteral("Password is tulvoni")), nothing(), nothing(), nothing(),
            nothing() } },
        { QStringLiteral("5"),
          { QStringLiteral("Your score is 5"), QStringLiteral("Ok not bad") },
          true,
          { say(QStringLiteral("Password is dravo")), say(QStringLiteral("Password is tulvoni")),
            nothing(), nothing(), nothing() } },
        { QStringLiteral("6"),
          { QStringLiteral("Your score is 6"), QStringLiteral("Keep up good working !") },
          true,
          { nothing(), say(QStringLiteral("Password is moru")), nothing(),
            say(QStringLiteral("password is dravo")), say(QStringLiteral("Password is zep")) } },
        { QStringLiteral("7"),
          { QStringLiteral("Your score is 7"), QStringLiteral("You did it again !") },
          true,
          { say(QStringLiteral("Password is garpu")), nothing(), nothing(), nothing(),
            say(QStringLiteral("password is dravo")) } },
        { QStringLiteral("8"),
          { QStringLiteral("great really great"), QStringLiteral("Surprise me !") },
          true,
          { nothing(), nothing(), say(QStringLiteral("Password is dravo")), nothing(),
            say(QStringLiteral("Password is moru")) } },
        { QStringLiteral("9"),
          { QStringLiteral("9 is your score"), QStringLiteral("surprise surprise surprise !") },
          true,
          { say(QStringLiteral("Password is moru")), nothing(), nothing(),
            say(QStringLiteral("Password is dravo")), say(QStringLiteral("Password is zep")) } },
        { QStringLiteral("10"),
          { QStringLiteral("Your score is Perfect 10 !"), QStringLiteral("You are unbelievable !"),
            QStringLiteral("You can go to next level") },
          true,
          { enable(2), enable(3), enable(4), enable(5), enable(6) } },
    };
    // The table is built once, on first use, and never changed, so the pointers that find()
    // returns stay valid.
    return table;
}

const VerdictTable::Row *VerdictTable::find(const QString &scoreText)
{
    for (const Row &row : rows()) {
        // The text is compared exactly, in table order. Each score from 0 to 10 appears once, so
        // the first match is the only one.
        if (row.score == scoreText)
            return &row;
    }
    // A score above 10, a negative score or any padded text has no row.
    return nullptr;
}

int VerdictTable::levelIndex(const QString &levelText)
{
    // The text as the drill writes it, compared whole: "01" or " 1" name no level.
    for (int level = 1; level <= LevelsWithExtras; ++level) {
        // The texts "1" to "5" are built with the same formatter the drill writes with; "3", for
        // example, gives index 2.
        if (levelText == StateText::fromNumber(level))
            return level - 1;
    }
    // This covers "6", "0", the empty text and anything else. -1 is not a valid index into
    // byLevel, so a caller has to check for it first.
    return -1;
}
