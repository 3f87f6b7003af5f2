// SPDX-License-Identifier: GPL-3.0-or-later
#include "flitesynthesis.h"

#include "synthesiser.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

// Everything the worker touches lives here, kept alive by the worker itself, so that the
// worker may outlive the object that started it.
struct FliteSynthesis::Shared
{
    struct Job
    {
        quint64 id;
        QString words;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::deque<QString> toPrepare; // made only while no job waits
    std::map<QString, SpeechClip> prepared;
    std::deque<std::pair<quint64, SpeechClip>> done; // taken on the receiver's thread
    FliteSynthesis *receiver = nullptr;              // guarded by mutex; null once abandoned
    VoiceSettings voice;

    static void run(std::shared_ptr<Shared> self);
};

void FliteSynthesis::Shared::run(std::shared_ptr<Shared> self)
{
    for (;;) {
        Job job;
        SpeechClip clip;
        bool ready = false;
        {
            std::unique_lock lock(self->mutex);
            self->wake.wait(lock, [&] {
                return !self->jobs.empty() || !self->toPrepare.empty() || !self->receiver;
            });
            if (!self->receiver)
                return;
            if (self->jobs.empty()) {
                const QString words = std::move(self->toPrepare.front());
                self->toPrepare.pop_front();
                if (self->prepared.count(words))
                    continue;
                lock.unlock();
                SpeechClip made = Synthesiser::synthesise(words, self->voice);
                lock.lock();
                self->prepared.emplace(words, std::move(made));
                continue;
            }
            job = std::move(self->jobs.front());
            self->jobs.pop_front();
            // Answered here, in turn, so that clips still arrive in the order asked.
            if (const auto it = self->prepared.find(job.words); it != self->prepared.end()) {
                clip = it->second;
                ready = true;
            }
        }
        if (!ready)
            clip = Synthesiser::synthesise(job.words, self->voice);
        std::lock_guard lock(self->mutex);
        if (!self->receiver)
            return;
        // The clip crosses under the lock, not inside the queued call, so that the receiver's
        // thread is seen to take it only after it was made. Signalled while the receiver is known
        // to be alive; if it dies before the call is delivered, Qt drops the call with it.
        self->done.emplace_back(job.id, std::move(clip));
        Q_EMIT self->receiver->clipWaiting(QPrivateSignal());
    }
}

FliteSynthesis::FliteSynthesis(const VoiceSettings &voice, QObject *parent)
    : SpeechSynthesis(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->voice = voice;
    m_shared->receiver = this;
    connect(this, &FliteSynthesis::clipWaiting, this, &FliteSynthesis::takeClip,
            Qt::QueuedConnection);
    std::thread(&Shared::run, m_shared).detach();
}

FliteSynthesis::~FliteSynthesis()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->receiver = nullptr;
    m_shared->jobs.clear();
    m_shared->toPrepare.clear();
    m_shared->wake.notify_all();
}

// One clip a call, in the order they were made, each reported as it is taken.
void FliteSynthesis::takeClip()
{
    std::pair<quint64, SpeechClip> clip;
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->done.empty())
            return;
        clip = std::move(m_shared->done.front());
        m_shared->done.pop_front();
    }
    Q_EMIT synthesised(clip.first, clip.second);
}

void FliteSynthesis::request(quint64 job, const QString &words)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->jobs.push_back({ job, words });
    m_shared->wake.notify_all();
}

void FliteSynthesis::cancelAll()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->jobs.clear();
}

void FliteSynthesis::prepare(const QString &words)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->toPrepare.push_back(words);
    m_shared->wake.notify_all();
}

std::optional<SpeechClip> FliteSynthesis::prepared(const QString &words) const
{
    std::lock_guard lock(m_shared->mutex);
    const auto it = m_shared->prepared.find(words);
    if (it == m_shared->prepared.end())
        return std::nullopt;
    return it->second;
}
