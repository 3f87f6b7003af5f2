// SPDX-License-Identifier: GPL-3.0-or-later
#include "levels.h"

#include <iterator>

const Levels::Level *Levels::find(int level)
{
    // The captions are the options' texts as the player knows them, their uneven spacing and
    // the "1000,000" of level 6 included.
    static const Level table[] = {
        { 10, true, false, QStringLiteral("f1.jpg"), QStringLiteral("Level 1   (1,000-9,999)") },
        { 100, false, false, QStringLiteral("f2.jpg"), QStringLiteral("Level 2  (10,000-99,999)") },
        { 1000, false, false, QStringLiteral("f3.jpg"),
          QStringLiteral("Level 3   (100,000-999,999)") },
        { 10, true, true, QStringLiteral("f4.jpg"),
          QStringLiteral("Level 4  (1,000-9,999) in 3 secs") },
        { 100, false, true, QStringLiteral("f5.jpg"),
          QStringLiteral("Level 5  (10,000-99,999) in 3 secs") },
        { 1000, false, true, QStringLiteral("f6.jpg"),
          QStringLiteral("Level 6  (1000,000-999,999) in 3 secs") },
    };
    static_assert(std::size(table) == Count);

    if (level < 1 || level > Count)
        return nullptr;
    return &table[level - 1];
}
