// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_RECORDINGSPEAKER_H
#define TALVORO_RECORDINGSPEAKER_H

#include "speaker.h"

#include <QString>
#include <QStringList>

#include <utility>

/**
 * @brief A speaker that only writes down what it is asked: "speak:Correct",
 * "moveTo:300,50,omitted", "moveTo:0,700,empty", "moveTo:10,20,500ms", "stop".
 *
 * Hand it a journal to interleave its calls with other events of a test.
 */
class RecordingSpeaker : public Speaker
{
public:
    explicit RecordingSpeaker(QStringList *journal = nullptr)
        : m_journal(journal)
    { }

    void speak(const QString &text) override { record(QStringLiteral("speak:") + text); }
    void moveTo(int x, int y, MoveSpeed speed) override
    {
        record(QStringLiteral("moveTo:%1,%2,%3").arg(x).arg(y).arg(speedText(speed)));
    }
    void stop() override { record(QStringLiteral("stop")); }

    QStringList calls() const { return m_calls; }
    // The calls so far, forgetting them: each step of a test sees only its own requests.
    QStringList take() { return std::exchange(m_calls, {}); }

    static QString speedText(MoveSpeed speed)
    {
        switch (speed.kind()) {
        case MoveSpeed::Kind::Omitted:
            return QStringLiteral("omitted");
        case MoveSpeed::Kind::Empty:
            return QStringLiteral("empty");
        case MoveSpeed::Kind::Milliseconds:
            break;
        }
        return QStringLiteral("%1ms").arg(speed.effectiveMilliseconds());
    }

private:
    void record(const QString &call)
    {
        m_calls.append(call);
        if (m_journal)
            m_journal->append(call);
    }

    QStringList m_calls;
    QStringList *m_journal;
};

#endif
