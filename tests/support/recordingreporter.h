// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_RECORDINGREPORTER_H
#define TALVORO_RECORDINGREPORTER_H

#include "failurereporter.h"

#include <QString>
#include <QStringList>

/** @brief Keeps each fatal failure, and writes it into the journal as "report:" and the message. */
class RecordingReporter : public FailureReporter
{
public:
    explicit RecordingReporter(QStringList *journal = nullptr)
        : m_journal(journal)
    { }
    void report(const QString &message) override
    {
        if (m_journal)
            m_journal->append(QStringLiteral("report:") + message);
        messages << message;
    }
    QStringList messages;

private:
    QStringList *m_journal;
};

#endif
