// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_VERDICTTABLE_H
#define TALVORO_VERDICTTABLE_H

#include "levels.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

/** @brief What the end of a game says, and what it unlocks, by final score and level. */
class VerdictTable
{
public:
    // The top level has nothing left to unlock or announce.
    static constexpr int LevelsWithExtras = Levels::Count - 1;

    /** At most one of the two: one more line to say, or a level option to enable. */
    struct Extra
    {
        QString line;
        int enableLevel = 0;
    };

    struct Row
    {
        QString score;
        QStringList lines;
        // A score of nothing earns nothing, so its verdict never looks at the level.
        bool readsLevel = true;
        std::array<Extra, LevelsWithExtras> byLevel;
    };

    // The row whose score text equals scoreText as a whole, case-sensitive text (so "10" is
    // never taken for "1", and "08" matches nothing); nullptr when none does.
    static const Row *find(const QString &scoreText);

    // The index into Row::byLevel for a level text ("1" to "5" give 0 to 4); -1 for any other
    // text, "6" included: the top level has nothing left to unlock or announce.
    static int levelIndex(const QString &levelText);
};

#endif
