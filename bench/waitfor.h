// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_WAITFOR_H
#define TALVORO_WAITFOR_H

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <functional>

// Runs the event loop until done() or the deadline; false on the deadline.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

#endif
