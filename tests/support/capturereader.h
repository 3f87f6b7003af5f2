// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_CAPTUREREADER_H
#define TALVORO_CAPTUREREADER_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <chrono>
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
