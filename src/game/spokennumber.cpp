// SPDX-License-Identifier: GPL-3.0-or-later
#include "spokennumber.h"

#include "levels.h"
#include "randomsource.h"
#include "statetext.h"

#include <cmath>

static std::size_t indexOf(SpokenNumber::Group group)
{
    // The enumerators' order Lead, Units, Tens, Hundreds gives the array slots 0 to 3.
    return static_cast<std::size_t>(group);
}

// A whole number from 0 to below - 1.
static int drawBelow(RandomSource &random, int below)
{
    const double r = random.next();
    // A source that breaks its promise of [0, 1) must not yield a group out of range.
    if (!(r >= 0.0))
        return 0;
    if (r >= 1.0)
        return below - 1;
    // For example, r = 0.73 with below 10 gives floor(7.3) = 7. qMin keeps a product that rounds
    // up to below inside the range.
    return qMin(static_cast<int>(std::floor(r * below)), below - 1);
}

int SpokenNumber::rangeOf(Group group, int level)
{
    if (group != Group::Lead)
        return 10;
    const Levels::Level *on = Levels::find(level);
    // With no level on this is 0, which draw() takes as "do not draw this group".
    return on ? on->leadRange : 0;
}

SpokenNumber SpokenNumber::draw(RandomSource &random, int level, const QString &keptLead)
{
    SpokenNumber number;
    // The kept text is set before the loop so that it survives when the leading group is skipped;
    // a drawn lead overwrites it.
    number.m_groups[indexOf(Group::Lead)] = keptLead;
    for (const Group group : DrawOrder) {
        const int range = rangeOf(group, level);
        if (range == 0)
            continue;
        int value = drawBelow(random, range);
        // find() cannot be null here: the range was not 0, and for the leading group that takes a
        // valid level.
        if (group == Group::Lead && value == 0 && Levels::find(level)->zeroLeadBecomesFive)
            value = 5;
        // For example, draws of lead 7, then units 2, tens 5 and hundreds 3 give spoken() "7,352"
        // and answer() "7352".
        number.m_groups[indexOf(group)] = StateText::fromNumber(value);
    }
    return number;
}

QString SpokenNumber::group(Group group) const
{
    return m_groups[indexOf(group)];
}

QString SpokenNumber::spoken() const
{
    return group(Group::Lead) + QLatin1Char(',') + lastThree();
}

QString SpokenNumber::answer() const
{
    return group(Group::Lead) + lastThree();
}

QString SpokenNumber::lastThree() const
{
    // Hundreds come first although they are drawn last, so the digits read in place order.
    return group(Group::Hundreds) + group(Group::Tens) + group(Group::Units);
}
