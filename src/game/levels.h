// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_LEVELS_H
#define TALVORO_LEVELS_H

#include <QString>

/** @brief The drill's levels: how each draws its numbers, whether it is timed, how it shows. */
class Levels
{
public:
    static constexpr int Count = 6;

    struct Level
    {
        // The leading group is drawn below this: 10, 100 or 1000.
        int leadRange;
        // A drawn 0 is said as 5, so that a four-digit number never starts with 0. This makes 5
        // twice as likely as any other leading digit.
        bool zeroLeadBecomesFive;
        // Each question runs against the answer timer.
        bool timed;
        // Shown in Picture1 when the level is chosen.
        QString pictureFile;
        // The text of the level's option.
        QString caption;
    };

    // The level numbered 1 to Count; nullptr for any other number, 0 (no option on) included.
    static const Level *find(int level);
};

#endif
