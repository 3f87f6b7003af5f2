// SPDX-License-Identifier: GPL-3.0-or-later
// The real program with one difference for the end-to-end tests: --test-seed N seeds its random
// numbers with N where start-up would seed them from the clock, so the tests know in advance
// which numbers it will ask. Without it, it is the program as installed.
#include "program.h"
#include "randomsource.h"

#include <cstdlib>
#include <cstring>
#include <optional>

/** @brief The game's random source, seeded with a number fixed in advance when there is one. */
class FixedSeedRandom : public ClockSeededRandom
{
public:
    explicit FixedSeedRandom(std::optional<std::uint64_t> seed)
        : m_seed(seed)
    { }
    void seedFromClock() override
    {
        if (m_seed)
            seed(*m_seed);
        else
            ClockSeededRandom::seedFromClock();
    }

private:
    std::optional<std::uint64_t> m_seed;
};

int main(int argc, char *argv[])
{
    std::optional<std::uint64_t> seed;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--test-seed"))
            seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    FixedSeedRandom random(seed);
    return Program::main(argc, argv, random);
}
