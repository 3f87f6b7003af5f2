// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_FAILUREREPORTER_H
#define TALVORO_FAILUREREPORTER_H

class QString;

/** @brief Tells the player why the program has to end. Returns once the player has seen it. */
class FailureReporter
{
public:
    virtual ~FailureReporter() = default;
    virtual void report(const QString &message) = 0;
};

#endif
