// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SCRIPTEDRANDOM_H
#define TALVORO_SCRIPTEDRANDOM_H

#include "randomsource.h"
#include "spokennumber.h"

#include <QList>

#include <initializer_list>

/**
 * @brief A random source that returns the numbers it was given, in order, then a fallback.
 */
class ScriptedRandom : public RandomSource
{
public:
    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<double> values)
        : m_script(values)
    { }

    void push(double value) { m_script.append(value); }

    // The draws of one question on level, in the order the drill makes them: the leading group
    // lead (not drawn while no level is on), then the digits of lastThree. Each value lies in the
    // middle of its slot, so any floor-based draw gives back exactly these digits.
    void pushQuestion(int level, int lead, int lastThree)
    {
        for (const SpokenNumber::Group group : SpokenNumber::DrawOrder) {
            const int range = SpokenNumber::rangeOf(group, level);
            if (range > 0)
                push(middleOf(valueOf(group, lead, lastThree), range));
        }
    }

    // Returned once the script is used up (0 unless set).
    void setFallback(double value) { m_fallback = value; }

    double next() override
    {
        ++m_drawCount;
        return m_script.isEmpty() ? m_fallback : m_script.takeFirst();
    }

    int drawCount() const { return m_drawCount; }
    qsizetype remaining() const { return m_script.size(); }

private:
    static double middleOf(int value, int range) { return (value + 0.5) / range; }
    static int valueOf(SpokenNumber::Group group, int lead, int lastThree)
    {
        switch (group) {
        case SpokenNumber::Group::Lead:
            return lead;
        case SpokenNumber::Group::Units:
            return lastThree % 10;
        case SpokenNumber::Group::Tens:
            return lastThree / 10 % 10;
        case SpokenNumber::Group::Hundreds:
            return lastThree / 100 % 10;
        }
        return 0;
    }

    QList<double> m_script;
    double m_fallback = 0.0;
    int m_drawCount = 0;
};

#endif
