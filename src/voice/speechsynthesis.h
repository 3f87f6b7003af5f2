// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SPEECHSYNTHESIS_H
#define TALVORO_SPEECHSYNTHESIS_H

#include "speechclip.h"

#include <QObject>
#include <QString>

#include <optional>

/**
 * @brief Synthesis that runs elsewhere and reports back: ask for words, get a clip later.
 *
 * Clips arrive on the thread the object lives on, in the order asked.
 */
class SpeechSynthesis : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Queues words (as TextNormaliser gives them) under job, a number the caller chooses.
    virtual void request(quint64 job, const QString &words) = 0;
    // Forgets every job not yet begun. A job already running still reports; ignore it.
    virtual void cancelAll() = 0;
    // Makes the clip for words ahead, when nothing else waits, and keeps it: a later request
    // for the same words is answered without synthesis.
    virtual void prepare(const QString &) { }
    // The clip made ahead for words, once it is made: taken at once, with no job to wait for.
    virtual std::optional<SpeechClip> prepared(const QString &) const { return std::nullopt; }

Q_SIGNALS:
    void synthesised(quint64 job, const SpeechClip &clip);
};

#endif
