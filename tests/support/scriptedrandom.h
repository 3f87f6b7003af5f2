// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SCRIPTEDRANDOM_H
#define TALVORO_SCRIPTEDRANDOM_H

#include "randomsource.h"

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

    // The four draws of one question, in the order the drill makes them: the leading group
    // (drawn below leadRange), then the units, tens and hundreds of lastThree. Each value lies
    // in the middle of its slot, so any floor-based draw gives back exactly these digits.
    void pushNumber(int lead, int leadRange, int lastThree)
    {
        push(middleOf(lead, leadRange));
        push(middleOf(lastThree % 10, 10));
        push(middleOf(lastThree / 10 % 10, 10));
        push(middleOf(lastThree / 100 % 10, 10));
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

    QList<double> m_script;
    double m_fallback = 0.0;
    int m_drawCount = 0;
};

#endif
