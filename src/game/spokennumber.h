// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SPOKENNUMBER_H
#define TALVORO_SPOKENNUMBER_H

#include <QString>

#include <array>

class RandomSource;

/**
 * @brief One number the drill asks: its groups as drawn, the text said and the text to type.
 */
class SpokenNumber
{
public:
    // The number's groups: the leading group, then the last three digits one by one.
    enum class Group { Lead, Units, Tens, Hundreds };

    // The order of the draws, one per group; public so that a scripted source can follow it.
    static constexpr std::array<Group, 4> DrawOrder = { Group::Lead, Group::Units, Group::Tens,
                                                        Group::Hundreds };

    // What the draw for group lies below on level: the level's range for the leading group, 10
    // for a digit. 0 when the group is not drawn at all: the leading group while no level is on.
    static int rangeOf(Group group, int level);

    // The next number on level (1 to Levels::Count), one draw of random per group in DrawOrder.
    // A draw outside [0, 1) still gives a group in range. With no level (any other number) the
    // leading group is not drawn: the number keeps keptLead and takes three draws, not four.
    static SpokenNumber draw(RandomSource &random, int level, const QString &keptLead = QString());

    QString group(Group group) const;
    QString spoken() const; // "7,352"
    QString answer() const; // "7352"

private:
    QString lastThree() const;

    std::array<QString, DrawOrder.size()> m_groups;
};

#endif
