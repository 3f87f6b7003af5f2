// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_MESSAGEBOXREPORTER_H
#define TALVORO_MESSAGEBOXREPORTER_H

#include "failurereporter.h"

/** @brief Reports a fatal failure on stderr and, where a screen exists, in a message box. */
class MessageBoxReporter : public FailureReporter
{
public:
    void report(const QString &message) override;
};

#endif
