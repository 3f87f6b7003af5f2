// SPDX-License-Identifier: GPL-3.0-or-later
#include "randomsource.h"

#include <chrono>

void ClockSeededRandom::seedFromClock()
{
    // The clock's tick count since the epoch, whatever its unit, becomes the seed.
    seed(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

void ClockSeededRandom::seed(std::uint64_t value)
{
    m_engine.seed(value);
    // The distribution's reset drops anything it held from the old seed, so one seed always gives
    // one sequence.
    m_uniform.reset();
}

double ClockSeededRandom::next()
{
    return m_uniform(m_engine);
}
