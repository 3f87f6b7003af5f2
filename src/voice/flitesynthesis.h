// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_FLITESYNTHESIS_H
#define TALVORO_FLITESYNTHESIS_H

#include "speechsynthesis.h"
#include "voicesettings.h"

#include <memory>

/**
 * @brief Synthesis with flite on a thread of its own.
 *
 * The thread is never joined: destroying this object abandons the job in progress, whose
 * result is then dropped, so quitting never waits for flite.
 */
class FliteSynthesis : public SpeechSynthesis
{
    Q_OBJECT
public:
    explicit FliteSynthesis(const VoiceSettings &voice, QObject *parent = nullptr);
    ~FliteSynthesis() override;

    void request(quint64 job, const QString &words) override;
    void cancelAll() override;
    void prepare(const QString &words) override;
    std::optional<SpeechClip> prepared(const QString &words) const override;

Q_SIGNALS:
    // From the worker: a clip waits in the shared state.
    void clipWaiting(QPrivateSignal);

private:
    void takeClip();

    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

#endif
