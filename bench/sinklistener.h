// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SINKLISTENER_H
#define TALVORO_SINKLISTENER_H

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

/**
 * @brief Listens to the capturing pipe sink and tells when sound was heard there.
 *
 * The pipe sink writes what it plays in real time, one block at a time, each block as it
 * starts to play: a sample is heard at its block's arrival plus its offset in the block.
 * Times are steady-clock nanoseconds, comparable with any steady clock of the machine.
 */
class SinkListener
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int SampleRate = 16000;
    static constexpr int SamplesPerMs = SampleRate / 1000;
    // Quieter than this is silence: flite's pauses are exact zeros, its speech far louder.
    static constexpr int Threshold = 500;

    SinkListener() = default;
    SinkListener(const SinkListener &) = delete;
    SinkListener &operator=(const SinkListener &) = delete;
    ~SinkListener()
    {
        m_quit = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    static std::int64_t now() { return Clock::now().time_since_epoch().count(); }

    bool start(const char *fifo)
    {
        m_fd = ::open(fifo, O_RDONLY | O_NONBLOCK);
        if (m_fd < 0)
            return false;
        m_thread = std::thread([this] { run(); });
        return true;
    }

    // When the first sound at or after `since` was heard; -1 if none yet.
    std::int64_t firstSoundAfter(std::int64_t since)
    {
        std::lock_guard lock(m_mutex);
        const auto it = std::lower_bound(m_loud.begin(), m_loud.end(), since);
        return it == m_loud.end() ? -1 : *it;
    }
    // When the last sound was heard; -1 if never.
    std::int64_t lastSound()
    {
        std::lock_guard lock(m_mutex);
        return m_loud.empty() ? -1 : m_loud.back();
    }
    // The sink's clock: the end of the last block that arrived.
    std::int64_t heardUntil()
    {
        std::lock_guard lock(m_mutex);
        return m_heardUntil;
    }
    // Whether the sink has played nothing but silence for the last ns nanoseconds.
    bool quietFor(std::int64_t ns)
    {
        return heardUntil() - std::max<std::int64_t>(lastSound(), 0) > ns;
    }

private:
    void run()
    {
        std::vector<std::int16_t> block(2048);
        while (!m_quit) {
            pollfd p{ m_fd, POLLIN, 0 };
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const std::int64_t arrival = now();
            const ssize_t n = ::read(m_fd, block.data(), block.size() * 2);
            if (n <= 0)
                continue;
            const int samples = int(n / 2);
            std::lock_guard lock(m_mutex);
            // The sink writes each block as it starts to play it.
            const std::int64_t start = arrival;
            for (int i = 0; i < samples; ++i) {
                if (std::abs(int(block[size_t(i)])) > Threshold)
                    m_loud.push_back(start + std::int64_t(i) * 1000000000 / SampleRate);
            }
            m_heardUntil = start + std::int64_t(samples) * 1000000000 / SampleRate;
        }
    }

    int m_fd = -1;
    std::thread m_thread;
    std::atomic_bool m_quit = false;
    std::mutex m_mutex;
    std::vector<std::int64_t> m_loud; // when each loud sample was heard, in order
    std::int64_t m_heardUntil = 0;
};

#endif
