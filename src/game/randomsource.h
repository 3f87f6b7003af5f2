// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_RANDOMSOURCE_H
#define TALVORO_RANDOMSOURCE_H

#include <cstdint>
#include <random>

/** @brief A source of uniform numbers in [0, 1). */
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    virtual double next() = 0;
    // Start-up asks for a sequence of its own for this run; a scripted source keeps its script.
    virtual void seedFromClock() { }
};

/** @brief The game's random source: a Mersenne twister, seeded from the clock when asked. */
class ClockSeededRandom : public RandomSource
{
public:
    // Seeds from the system clock.
    void seedFromClock() override;
    void seed(std::uint64_t value);
    double next() override;

private:
    std::mt19937_64 m_engine;
    std::uniform_real_distribution<double> m_uniform{ 0.0, 1.0 };
};

#endif
