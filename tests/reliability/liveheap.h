// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_LIVEHEAP_H
#define TALVORO_LIVEHEAP_H

#include <QFile>
#include <QRegularExpression>

#include <cstddef>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count; gcc ships the runtime but not this header.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

/** @brief How much memory the process holds: live heap bytes and resident pages. */
class LiveHeap
{
public:
    // Bytes allocated and not yet freed. Under the address sanitizer this is its own count,
    // which freed memory waiting in its quarantine does not inflate.
    static qint64 bytes()
    {
#if defined(__SANITIZE_ADDRESS__)
        return qint64(__sanitizer_get_current_allocated_bytes());
#else
        const struct mallinfo2 info = mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
#endif
    }

    // Resident memory of this process in kB (VmRSS), or -1.
    static qint64 residentKb()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        static const QRegularExpression rss(QStringLiteral("VmRSS:\\s*(\\d+) kB"));
        const auto match = rss.match(QString::fromLatin1(status.readAll()));
        return match.hasMatch() ? match.captured(1).toLongLong() : -1;
    }
};

#endif
