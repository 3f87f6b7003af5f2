// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_RECORDINGPROMPTER_H
#define TALVORO_RECORDINGPROMPTER_H

#include "prompter.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

/**
 * @brief A prompter that writes down each message ("message:Correct Password") and can act
 * for the player while the message is open, as a real modal box's event loop would allow.
 */
class RecordingPrompter : public Prompter
{
public:
    explicit RecordingPrompter(QStringList *journal = nullptr)
        : m_journal(journal)
    { }

    void showMessage(const QString &text) override
    {
        const QString entry = QStringLiteral("message:") + text;
        m_messages.append(entry);
        if (m_journal)
            m_journal->append(entry);
        // Taken before running, so an action that opens another message does not loop.
        if (auto action = std::exchange(m_whileOpen, {}))
            action();
    }

    // Runs action once, inside the next message, before it is closed.
    void whileNextMessageIsOpen(std::function<void()> action) { m_whileOpen = std::move(action); }

    QStringList messages() const { return m_messages; }

private:
    QStringList m_messages;
    QStringList *m_journal;
    std::function<void()> m_whileOpen;
};

#endif
