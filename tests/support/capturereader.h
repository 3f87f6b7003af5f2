// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_CAPTUREREADER_H
#define TALVORO_CAPTUREREADER_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

/** @brief Reads the capturing sink's pipe all along on a thread of its own: unread, the sink would
 * block. */
class CaptureReader
{
public:
    CaptureReader() = default;
    CaptureReader(const CaptureReader &) = delete;
    CaptureReader &operator=(const CaptureReader &) = delete;
    ~CaptureReader() { stop(); }

    bool start(const QByteArray &fifo)
    {
        m_fd = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        if (m_fd < 0)
            return false;
        m_thread = std::thread([this] {
            char buffer[4096];
            while (!m_quit) {
                pollfd p{ m_fd, POLLIN, 0 };
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
                if (n > 0) {
                    const qint64 now = monotonicMs();
                    QMutexLocker lock(&m_mutex);
                    m_data.append(buffer, n);
                    m_arrivals.append({ now, m_data.size() });
                } else if (n == 0) {
                    // No writer (the sound server is being restarted): the pipe reads as
                    // ended at once until one comes back.
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
        });
        return true;
    }
    void stop()
    {
        m_quit = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    // Everything heard since the last take.
    QByteArray take()
    {
        QMutexLocker lock(&m_mutex);
        m_arrivals.clear();
        return std::exchange(m_data, {});
    }
    // When each piece of what take() returns next came out of the pipe: (monotonic ms, bytes
    // received by then).
    QList<std::pair<qint64, qsizetype>> arrivals()
    {
        QMutexLocker lock(&m_mutex);
        return m_arrivals;
    }
    // How long sound louder than threshold went on after `since` (monotonicMs()), in ms; 0 if
    // none did. pcm and arrivals are what take() and arrivals() gave together, 16 kHz mono s16le.
    // The pipe sink writes in real time, each block as it begins to play it, so its bytes are a
    // clock: set here by the read least held up (a read held up takes blocks that began earlier)
    // of those that came in from a second before `since` on, while the sink ran without a break.
    static qint64 soundedAfter(const QByteArray &pcm,
                               const QList<std::pair<qint64, qsizetype>> &arrivals, qint64 since,
                               int threshold = 500)
    {
        constexpr qint64 BytesPerMs = 32;
        std::optional<qint64> startedAt; // when the sink played the first byte
        qsizetype begin = 0;
        for (const auto &[at, end] : arrivals) {
            if (at >= since - 1000) {
                const qint64 t = at - begin / BytesPerMs;
                startedAt = std::min(startedAt.value_or(t), t);
            }
            begin = end;
        }
        const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
        for (qsizetype i = pcm.size() / 2 - 1; startedAt && i >= 0; --i) {
            if (std::abs(int(samples[i])) > threshold)
                return std::max<qint64>(0, *startedAt + i * 2 / BytesPerMs - since);
        }
        return 0;
    }
    // The monotonic clock arrivals() use, in ms (QElapsedTimer's).
    static qint64 monotonicMs()
    {
        QElapsedTimer timer;
        timer.start();
        return timer.msecsSinceReference();
    }

private:
    int m_fd = -1;
    std::thread m_thread;
    std::atomic_bool m_quit = false;
    QMutex m_mutex;
    QByteArray m_data;
    QList<std::pair<qint64, qsizetype>> m_arrivals;
};

#endif
