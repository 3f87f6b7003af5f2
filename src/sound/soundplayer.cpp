// SPDX-License-Identifier: GPL-3.0-or-later
#include "soundplayer.h"

#include <QLoggingCategory>
#include <QMetaObject>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <mutex>
#include <vector>

// What the sound thread does, for a player's report of a sound cut or late:
// QT_LOGGING_RULES="talvoro.sound.debug=true".
Q_LOGGING_CATEGORY(lcSound, "talvoro.sound", QtWarningMsg)

namespace {

// How often a playing sound is looked after: fed, its position read, its end checked.
constexpr pa_usec_t TickUsec = 20 * PA_USEC_PER_MSEC;
// How often the server is asked for its playback clock while a sound plays: each tick, as a
// slow output takes sound in large blocks that no interpolation foresees. Each answer is also
// a sign of life.
constexpr qint64 TimingEveryMs = 20;
// The stream's buffer on the server, which sets its output's latency: a reply is heard about
// half of it after it is handed over. Short, as nothing here can leave it empty (below).
constexpr pa_usec_t BufferUsec = 100 * PA_USEC_PER_MSEC;
// Sound is handed over this far ahead of what has been heard, well beyond the buffer the
// server asks to be kept full: a sound thread held up on a busy machine must not leave the
// server short, which PipeWire's PulseAudio service answers by dropping what comes next.
constexpr pa_usec_t AheadUsec = 2000 * PA_USEC_PER_MSEC;
// How long an empty stream stands by after a sound: long enough for the reply to an answer,
// short enough that the server can let its output rest.
constexpr pa_usec_t StandbyUsec = 20'000 * PA_USEC_PER_MSEC;
// After a lost connection, the next attempt; an attempt unanswered this long is tried anew.
constexpr pa_usec_t RetryUsec = 100 * PA_USEC_PER_MSEC;
constexpr pa_usec_t AttemptUsec = 2000 * PA_USEC_PER_MSEC;
// The last sample has been heard once the clock says so; should the clock stall after the
// server played everything, this long past the output's latency counts as heard too.
constexpr qint64 EndMarginMs = 300;
// Once drained, a clock this close to the end is at the end: PulseAudio's stops a few
// milliseconds short of it on most sounds (its output's latency is counted generously), which
// would otherwise hold every such sound for the margin above, a pause the player hears between
// a reply and the next number.
constexpr qint64 EndSlackMs = 10;

// What the sound thread reports to the player on the UI thread.
enum Report { Position, Finished, Failed };

qint64 nowMs()
{
    return qint64(pa_rtclock_now() / PA_USEC_PER_MSEC);
}

// Time events run by the wall clock, which is all the public API offers for them.
timeval *fromNow(timeval *tv, pa_usec_t usec)
{
    return pa_timeval_add(pa_gettimeofday(tv), usec);
}

// The desktop entry and icon the mixer shows, those of them that are known.
void setApplication(pa_proplist *props, const SoundIdentity &identity)
{
    if (!identity.applicationId.isEmpty())
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, identity.applicationId.toUtf8());
    if (!identity.iconName.isEmpty())
        pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, identity.iconName.toUtf8());
}

// The mainloop's lock, held while the UI thread touches what the sound thread owns.
class Locker
{
public:
    explicit Locker(pa_threaded_mainloop *loop)
        : m_loop(loop)
    {
        pa_threaded_mainloop_lock(m_loop);
    }
    ~Locker() { pa_threaded_mainloop_unlock(m_loop); }
    Locker(const Locker &) = delete;
    Locker &operator=(const Locker &) = delete;

private:
    pa_threaded_mainloop *m_loop;
};

void cancel(pa_operation *&operation)
{
    if (operation) {
        pa_operation_cancel(operation);
        pa_operation_unref(operation);
        operation = nullptr;
    }
}

} // namespace

/*
 * Everything below belongs to the sound thread (libpulse's threaded mainloop) and is touched
 * only under the mainloop's lock: by the thread itself, which holds it while it runs callbacks,
 * or by the player's public functions on the UI thread, which hold it briefly and never wait
 * for the server while they do. Callbacks only note what happened and wake tick(), which does
 * the work, so that no libpulse object is let go of inside a callback of its own.
 */
struct SoundPlayer::Engine
{
    Engine(SoundPlayer *owner, const SoundIdentity &identity, int sampleRate, int channels);
    ~Engine();

    // Connection.
    void connectToServer();
    void dropConnection();
    void askForOutputName();
    static void onContextState(pa_context *context, void *self);
    static void onServerEvent(pa_context *, pa_subscription_event_type_t, uint32_t, void *self);
    static void onServerInfo(pa_context *, const pa_server_info *info, void *self);
    static void onSinkInfo(pa_context *, const pa_sink_info *info, int eol, void *self);
    static void onRetry(pa_mainloop_api *, pa_time_event *, const timeval *, void *self);

    // The sound.
    void start(quint64 id);
    void stop();
    pa_stream *newStream();
    void openStream();
    static void close(pa_stream *&stream);
    void dropStream();
    void standBy();
    static void onStandbyOver(pa_mainloop_api *, pa_time_event *, const timeval *, void *self);
    void feed();
    qint64 heardUsec();
    void tick();
    void kick();
    void fail(const QString &message);
    void post(Report what, qint64 ms = 0, const QString &message = {});
    static void onStreamState(pa_stream *stream, void *self);
    static void onStreamWrite(pa_stream *stream, size_t, void *self);
    static void onStreamMoved(pa_stream *stream, void *self);
    static void onStreamRun(pa_stream *stream, void *self);
    static void onStreamUnderflow(pa_stream *stream, void *self);
    static void onStreamAnswer(pa_stream *stream, int success, void *self);
    static void onDrained(pa_stream *stream, int success, void *self);
    static void onTick(pa_mainloop_api *, pa_time_event *, const timeval *, void *self);
    static void onDeadline(pa_mainloop_api *, pa_time_event *, const timeval *, void *self);

    SoundPlayer *owner;
    SoundIdentity identity;
    pa_sample_spec spec;
    pa_threaded_mainloop *loop;
    pa_mainloop_api *api;
    pa_time_event *tickEvent;
    pa_time_event *retryEvent;
    pa_time_event *standbyEvent;

    pa_context *context = nullptr;
    bool connected = false;
    bool contextBroken = false;
    bool answeredOnce = false; // the first connection attempt has an outcome
    QString connectionError;
    qint64 lastAnswerMs = 0; // the last time the server showed it was there
    QString defaultOutput;   // the server's default output, described
    QString streamOutput;    // the output the stream plays on, described

    quint64 sound = 0;
    bool active = false;
    bool ended = false; // nothing more comes
    QByteArray pcm;     // the whole sound: a server lost midway plays it again
    pa_stream *stream = nullptr;
    // A stream opened after the last sound, with nothing written to it: the next sound plays on
    // it at once, where a stream opened afresh waits for what the output has committed to.
    pa_stream *standby = nullptr;
    bool streamBroken = false;
    qint64 written = 0; // bytes handed to this stream
    pa_operation *drain = nullptr;
    bool drained = false; // the server has played out all it was given
    qint64 heardBy = 0;   // when, at the latest, the last sample is heard once drained
    pa_operation *timing = nullptr;
    qint64 timingAskedMs = 0;
    qint64 reportedMs = -1;
    qint64 heardMaxUsec = 0; // the clock never runs back

    // Reports on their way to the player's thread.
    struct Mail
    {
        quint64 sound;
        Report what;
        qint64 ms;
        QString message;
    };
    std::mutex mailLock;
    std::vector<Mail> mail;
};

SoundPlayer::Engine::Engine(SoundPlayer *owner, const SoundIdentity &identity, int sampleRate,
                            int channels)
    : owner(owner)
    , identity(identity)
    , spec{ PA_SAMPLE_S16LE, uint32_t(sampleRate), uint8_t(channels) }
    , loop(pa_threaded_mainloop_new())
    , api(pa_threaded_mainloop_get_api(loop))
    , tickEvent(api->time_new(api, nullptr, &Engine::onTick, this))
    , retryEvent(api->time_new(api, nullptr, &Engine::onRetry, this))
    , standbyEvent(api->time_new(api, nullptr, &Engine::onStandbyOver, this))
{
    pa_threaded_mainloop_set_name(loop, "sound");
    // No lock yet: the thread starts only below.
    connectToServer();
    pa_threaded_mainloop_start(loop);
}

SoundPlayer::Engine::~Engine()
{
    {
        Locker lock(loop);
        stop();
        dropConnection();
        api->time_free(tickEvent);
        api->time_free(retryEvent);
        api->time_free(standbyEvent);
    }
    // Nothing here waits for the server: the connection is closed on this side.
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
}

void SoundPlayer::Engine::connectToServer()
{
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, identity.applicationName.toUtf8());
    setApplication(props, identity);
    context = pa_context_new_with_proplist(api, identity.applicationName.toUtf8(), props);
    pa_proplist_free(props);
    connected = false;
    contextBroken = false;
    pa_context_set_state_callback(context, &Engine::onContextState, this);
    pa_context_set_subscribe_callback(context, &Engine::onServerEvent, this);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        contextBroken = true;
        connectionError = QString::fromUtf8(pa_strerror(pa_context_errno(context)));
        answeredOnce = true;
    }
    // Should the server not answer at all (it hangs), the attempt is given up then.
    timeval tv;
    api->time_restart(retryEvent, fromNow(&tv, AttemptUsec));
    kick();
}

void SoundPlayer::Engine::dropConnection()
{
    dropStream();
    close(standby);
    if (context) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
    connected = false;
    contextBroken = false;
    streamOutput.clear();
}

void SoundPlayer::Engine::onContextState(pa_context *context, void *self)
{
    auto *engine = static_cast<Engine *>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        engine->connected = true;
        engine->answeredOnce = true;
        engine->lastAnswerMs = nowMs();
        engine->api->time_restart(engine->retryEvent, nullptr);
        pa_operation_unref(
            pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr));
        engine->askForOutputName();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        engine->connected = false;
        engine->contextBroken = true;
        engine->connectionError = QString::fromUtf8(pa_strerror(pa_context_errno(context)));
        engine->answeredOnce = true;
        break;
    default:
        return;
    }
    pa_threaded_mainloop_signal(engine->loop, 0);
    engine->kick();
}

void SoundPlayer::Engine::onRetry(pa_mainloop_api *, pa_time_event *, const timeval *, void *self)
{
    auto *engine = static_cast<Engine *>(self);
    if (engine->connected)
        return;
    // Lost, refused, or unanswered for too long: start over.
    engine->dropConnection();
    engine->connectToServer();
}

void SoundPlayer::Engine::askForOutputName()
{
    pa_operation_unref(pa_context_get_server_info(context, &Engine::onServerInfo, this));
    if (stream && pa_stream_get_state(stream) == PA_STREAM_READY) {
        pa_operation_unref(pa_context_get_sink_info_by_index(
            context, pa_stream_get_device_index(stream), &Engine::onSinkInfo, this));
    }
}

void SoundPlayer::Engine::onServerEvent(pa_context *, pa_subscription_event_type_t, uint32_t,
                                        void *self)
{
    // The default output may have changed.
    static_cast<Engine *>(self)->askForOutputName();
}

void SoundPlayer::Engine::onServerInfo(pa_context *context, const pa_server_info *info, void *self)
{
    if (info && info->default_sink_name)
        pa_operation_unref(pa_context_get_sink_info_by_name(context, info->default_sink_name,
                                                            &Engine::onSinkInfo, self));
}

void SoundPlayer::Engine::onSinkInfo(pa_context *, const pa_sink_info *info, int eol, void *self)
{
    if (eol || !info)
        return;
    auto *engine = static_cast<Engine *>(self);
    const QString name =
        QString::fromUtf8(info->description && *info->description ? info->description : info->name);
    engine->lastAnswerMs = nowMs();
    if (engine->stream && pa_stream_get_state(engine->stream) == PA_STREAM_READY
        && pa_stream_get_device_index(engine->stream) == info->index)
        engine->streamOutput = name;
    else
        engine->defaultOutput = name;
}

void SoundPlayer::Engine::start(quint64 id)
{
    stop();
    sound = id;
    active = true;
    // The server has until ServerGoneMs from now to show it is there.
    lastAnswerMs = std::max(lastAnswerMs, nowMs());
    kick();
}

void SoundPlayer::Engine::stop()
{
    const bool wasActive = active;
    active = false;
    ended = false;
    pcm.clear();
    dropStream();
    if (wasActive)
        standBy();
}

pa_stream *SoundPlayer::Engine::newStream()
{
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_NAME, identity.mediaName.toUtf8());
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, identity.role.toUtf8());
    setApplication(props, identity);
    // PulseAudio remembers a stream's volume and output by its role when it has one, which
    // would share them with every other game; this keeps them the application's own.
    const QString restoreId = identity.applicationId.isEmpty()
        ? "sink-input-by-application-name:" + identity.applicationName
        : "sink-input-by-application-id:" + identity.applicationId;
    pa_proplist_sets(props, "module-stream-restore.id", restoreId.toUtf8());
    pa_stream *fresh =
        pa_stream_new_with_proplist(context, identity.mediaName.toUtf8(), &spec, nullptr, props);
    pa_proplist_free(props);
    if (!fresh)
        return nullptr;
    pa_stream_set_state_callback(fresh, &Engine::onStreamState, this);
    pa_stream_set_write_callback(fresh, &Engine::onStreamWrite, this);
    pa_stream_set_moved_callback(fresh, &Engine::onStreamMoved, this);
    pa_stream_set_suspended_callback(fresh, &Engine::onStreamMoved, this);
    if (lcSound().isDebugEnabled()) {
        pa_stream_set_started_callback(fresh, &Engine::onStreamRun, this);
        pa_stream_set_underflow_callback(fresh, &Engine::onStreamUnderflow, this);
        pa_stream_set_overflow_callback(fresh, &Engine::onStreamUnderflow, this);
    }

    pa_buffer_attr buffer;
    buffer.maxlength = uint32_t(-1);
    buffer.tlength = uint32_t(pa_usec_to_bytes(BufferUsec, &spec));
    buffer.prebuf = uint32_t(-1);
    buffer.minreq = uint32_t(-1);
    buffer.fragsize = uint32_t(-1);
    // No output named: the server's default, which follows the player's choice.
    const auto flags = pa_stream_flags_t(PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(fresh, nullptr, &buffer, flags, nullptr, nullptr) < 0)
        close(fresh);
    return fresh;
}

void SoundPlayer::Engine::openStream()
{
    // The stream standing by, unless it has broken meanwhile (its output gone, say).
    if (standby && PA_STREAM_IS_GOOD(pa_stream_get_state(standby))) {
        stream = std::exchange(standby, nullptr);
        api->time_restart(standbyEvent, nullptr);
    } else {
        close(standby);
        stream = newStream();
    }
    streamBroken = !stream;
    written = 0;
    drained = false;
    reportedMs = -1;
    heardMaxUsec = 0;
    timingAskedMs = 0;
}

void SoundPlayer::Engine::close(pa_stream *&stream)
{
    if (!stream)
        return;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_moved_callback(stream, nullptr, nullptr);
    pa_stream_set_suspended_callback(stream, nullptr, nullptr);
    pa_stream_set_started_callback(stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream, nullptr, nullptr);
    pa_stream_set_overflow_callback(stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
}

void SoundPlayer::Engine::dropStream()
{
    cancel(drain);
    cancel(timing);
    close(stream);
    streamOutput.clear();
}

void SoundPlayer::Engine::standBy()
{
    if (!connected || standby)
        return;
    standby = newStream();
    timeval tv;
    api->time_restart(standbyEvent, fromNow(&tv, StandbyUsec));
}

void SoundPlayer::Engine::onStandbyOver(pa_mainloop_api *, pa_time_event *, const timeval *,
                                        void *self)
{
    close(static_cast<Engine *>(self)->standby);
}

void SoundPlayer::Engine::onStreamState(pa_stream *stream, void *self)
{
    auto *engine = static_cast<Engine *>(self);
    if (stream != engine->stream)
        return; // the one standing by: looked at when it is needed
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        if (lcSound().isDebugEnabled()) {
            const pa_buffer_attr *buffer = pa_stream_get_buffer_attr(stream);
            qCDebug(lcSound) << "sound" << engine->sound << "stream" << pa_stream_get_index(stream)
                             << "on output" << pa_stream_get_device_index(stream) << "tlength"
                             << buffer->tlength << "minreq" << buffer->minreq << "prebuf"
                             << buffer->prebuf;
        }
        engine->lastAnswerMs = nowMs();
        engine->askForOutputName();
        engine->kick();
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        engine->streamBroken = true;
        engine->kick();
        break;
    default:
        break;
    }
}

void SoundPlayer::Engine::onStreamWrite(pa_stream *, size_t, void *self)
{
    static_cast<Engine *>(self)->feed();
}

void SoundPlayer::Engine::onStreamMoved(pa_stream *, void *self)
{
    auto *engine = static_cast<Engine *>(self);
    engine->lastAnswerMs = nowMs();
    engine->askForOutputName();
}

void SoundPlayer::Engine::onStreamRun(pa_stream *stream, void *self)
{
    auto *engine = static_cast<Engine *>(self);
    qCDebug(lcSound) << "sound" << engine->sound << "stream" << pa_stream_get_index(stream)
                     << "plays";
}

void SoundPlayer::Engine::onStreamUnderflow(pa_stream *stream, void *self)
{
    // Also called on overflow; either is a sound that will not be heard as it was.
    auto *engine = static_cast<Engine *>(self);
    const pa_timing_info *timing = pa_stream_get_timing_info(stream);
    qCDebug(lcSound) << "sound" << engine->sound << "stream" << pa_stream_get_index(stream)
                     << "ran dry or over: written" << engine->written << "of" << engine->pcm.size()
                     << "read" << (timing ? qint64(timing->read_index) : -1) << "ended"
                     << engine->ended;
}

void SoundPlayer::Engine::onStreamAnswer(pa_stream *, int, void *self)
{
    auto *engine = static_cast<Engine *>(self);
    engine->lastAnswerMs = nowMs();
    if (engine->timing) {
        pa_operation_unref(engine->timing);
        engine->timing = nullptr;
    }
}

void SoundPlayer::Engine::onDrained(pa_stream *stream, int success, void *self)
{
    auto *engine = static_cast<Engine *>(self);
    if (engine->drain) {
        pa_operation_unref(engine->drain);
        engine->drain = nullptr;
    }
    if (!success)
        return; // the stream broke meanwhile: tick() takes it up again
    engine->lastAnswerMs = nowMs();
    engine->drained = true;
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream, &latency, &negative) < 0 || negative)
        latency = 0;
    engine->heardBy = nowMs() + qint64(latency / PA_USEC_PER_MSEC) + EndMarginMs;
    qCDebug(lcSound) << "sound" << engine->sound << "drained, heard to"
                     << engine->heardUsec() / qint64(PA_USEC_PER_MSEC) << "ms, latency"
                     << latency / PA_USEC_PER_MSEC << "ms";
    engine->kick();
}

void SoundPlayer::Engine::feed()
{
    if (!active || !stream || pa_stream_get_state(stream) != PA_STREAM_READY)
        return;
    const size_t asked = pa_stream_writable_size(stream);
    if (asked == size_t(-1))
        return;
    const qint64 heard = std::max<qint64>(heardUsec(), 0);
    const qint64 ahead = qint64(pa_usec_to_bytes(pa_usec_t(heard) + AheadUsec, &spec)) - written;
    const qint64 n = std::min<qint64>(std::max<qint64>(qint64(asked), ahead), pcm.size() - written);
    if (n <= 0)
        return;
    if (pa_stream_write(stream, pcm.constData() + written, size_t(n), nullptr, 0, PA_SEEK_RELATIVE)
        < 0) {
        streamBroken = true;
        kick();
        return;
    }
    written += n;
}

qint64 SoundPlayer::Engine::heardUsec()
{
    // The server's clock as it last told it: what it has taken from the stream, less what its
    // output still holds. The time since its answer is added, but only while it says it plays,
    // and no more than until the next answer is due: libpulse's own interpolation runs on
    // while the output sleeps, and ahead of an output that takes sound in large blocks; a
    // clock that stalls must show it.
    const pa_timing_info *timing = pa_stream_get_timing_info(stream);
    if (!timing || timing->read_index_corrupt)
        return -1;
    qint64 usec =
        qint64(pa_bytes_to_usec(uint64_t(std::max<int64_t>(timing->read_index, 0)), &spec))
        - qint64(timing->sink_usec);
    if (timing->playing && !pa_stream_is_suspended(stream) && !pa_stream_is_corked(stream)) {
        usec += qint64(timing->transport_usec)
            + std::min<qint64>(qint64(pa_timeval_age(&timing->timestamp)),
                               TimingEveryMs * qint64(PA_USEC_PER_MSEC));
    }
    // Nothing can have been heard that was not handed over.
    usec = std::min<qint64>(usec, qint64(pa_bytes_to_usec(uint64_t(written), &spec)));
    heardMaxUsec = std::max(heardMaxUsec, usec);
    return heardMaxUsec;
}

void SoundPlayer::Engine::kick()
{
    timeval tv;
    api->time_restart(tickEvent, fromNow(&tv, 0));
}

void SoundPlayer::Engine::onTick(pa_mainloop_api *, pa_time_event *, const timeval *, void *self)
{
    static_cast<Engine *>(self)->tick();
}

void SoundPlayer::Engine::tick()
{
    if (contextBroken) {
        // Lost: every stream of the connection is gone with it. Connect again soon; the sound
        // plays again from its start on the new connection.
        dropConnection();
        timeval tv;
        api->time_restart(retryEvent, fromNow(&tv, RetryUsec));
    }
    if (!active)
        return;
    const qint64 now = nowMs();
    if (now - lastAnswerMs > ServerGoneMs) {
        fail(connected ? QStringLiteral("the sound server stopped answering")
                       : QStringLiteral("the sound server went away and did not come back"));
        return;
    }
    timeval tv;
    api->time_restart(tickEvent, fromNow(&tv, TickUsec));
    if (!connected)
        return;
    if (streamBroken) {
        // Its output went away with no other to take it: the sound starts over.
        qCDebug(lcSound) << "sound" << sound << "stream broke: plays again from its start";
        dropStream();
    }
    if (!stream)
        openStream(); // the one standing by is ready at once
    if (!stream || pa_stream_get_state(stream) != PA_STREAM_READY)
        return;

    feed();
    if (ended && written == pcm.size() && !drain && !drained)
        drain = pa_stream_drain(stream, &Engine::onDrained, this);
    if (!timing && now - timingAskedMs >= TimingEveryMs) {
        timingAskedMs = now;
        timing = pa_stream_update_timing_info(stream, &Engine::onStreamAnswer, this);
    }

    const qint64 heard = heardUsec();
    if (heard < 0)
        return;
    const qint64 heardMs = heard / qint64(PA_USEC_PER_MSEC);
    const qint64 totalMs = qint64(pa_bytes_to_usec(uint64_t(pcm.size()), &spec) / PA_USEC_PER_MSEC);
    const bool heardToTheEnd = heardMs + EndSlackMs >= totalMs;
    if (drained && (heardToTheEnd || now >= heardBy)) {
        qCDebug(lcSound) << "sound" << sound << "heard to" << heardMs << "of" << totalMs << "ms"
                         << (heardToTheEnd ? "by the clock" : "by the time limit");
        if (reportedMs < totalMs)
            post(Position, totalMs);
        post(Finished);
        stop();
        return;
    }
    if (heardMs > reportedMs) {
        reportedMs = heardMs;
        post(Position, heardMs);
    }
}

void SoundPlayer::Engine::fail(const QString &why)
{
    const QString output = !streamOutput.isEmpty() ? streamOutput
        : !defaultOutput.isEmpty()                 ? defaultOutput
                                                   : SoundPlayer::serverAddress();
    post(Failed, 0,
         QStringLiteral("Sound stopped on the audio output \"%1\": %2 within %3 seconds (sound "
                        "server: %4)")
             .arg(output, why)
             .arg(ServerGoneMs / 1000)
             .arg(SoundPlayer::serverAddress()));
    stop();
}

void SoundPlayer::Engine::post(Report what, qint64 ms, const QString &message)
{
    // Left in the mailbox, which the player empties on its own thread once told. The mailbox's
    // lock, not the event queue's, orders the hand-over: both threads' sides of it are ours.
    bool tell = false;
    {
        const std::lock_guard lock(mailLock);
        tell = mail.empty();
        mail.push_back({ sound, what, ms, message });
    }
    if (tell)
        QMetaObject::invokeMethod(owner, "deliver", Qt::QueuedConnection);
}

SoundPlayer::SoundPlayer(const SoundIdentity &identity, int sampleRate, int channels,
                         QObject *parent)
    : QObject(parent)
    , m_engine(std::make_unique<Engine>(this, identity, sampleRate, channels))
{ }

SoundPlayer::~SoundPlayer() = default;

bool SoundPlayer::waitForServer(int timeoutMs, QString *error)
{
    Engine &engine = *m_engine;
    Locker lock(engine.loop);
    bool late = false;
    struct Deadline
    {
        Engine *engine;
        bool *late;
    } deadline{ &engine, &late };
    timeval tv;
    pa_time_event *timeout = engine.api->time_new(
        engine.api, fromNow(&tv, pa_usec_t(timeoutMs) * PA_USEC_PER_MSEC),
        [](pa_mainloop_api *, pa_time_event *, const timeval *, void *data) {
            auto *d = static_cast<Deadline *>(data);
            *d->late = true;
            pa_threaded_mainloop_signal(d->engine->loop, 0);
        },
        &deadline);
    while (!engine.answeredOnce && !late)
        pa_threaded_mainloop_wait(engine.loop);
    engine.api->time_free(timeout);
    if (engine.connected)
        return true;
    if (error) {
        *error =
            late ? QStringLiteral("no answer within %1 ms").arg(timeoutMs) : engine.connectionError;
    }
    return false;
}

QString SoundPlayer::outputName() const
{
    Locker lock(m_engine->loop);
    if (!m_engine->streamOutput.isEmpty())
        return m_engine->streamOutput;
    if (!m_engine->defaultOutput.isEmpty())
        return m_engine->defaultOutput;
    return serverAddress();
}

QString SoundPlayer::serverAddress()
{
    if (const QString server = qEnvironmentVariable("PULSE_SERVER"); !server.isEmpty())
        return QStringLiteral("%1 (from PULSE_SERVER)").arg(server);
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); !runtime.isEmpty())
        return runtime + QStringLiteral("/pulse/native");
    return QStringLiteral("the default place (XDG_RUNTIME_DIR is not set)");
}

void SoundPlayer::begin()
{
    ++m_sound;
    m_playing = true;
    Locker lock(m_engine->loop);
    m_engine->start(m_sound);
}

void SoundPlayer::append(const QByteArray &pcm)
{
    if (!m_playing)
        return;
    Locker lock(m_engine->loop);
    // Copied, never shared: the block's reference count is this thread's alone.
    m_engine->pcm.append(pcm.constData(), pcm.size());
    m_engine->feed();
}

void SoundPlayer::finish()
{
    if (!m_playing)
        return;
    Locker lock(m_engine->loop);
    m_engine->ended = true;
    m_engine->kick();
}

void SoundPlayer::stop()
{
    if (!m_playing)
        return;
    m_playing = false;
    ++m_sound;
    Locker lock(m_engine->loop);
    m_engine->stop();
}

void SoundPlayer::deliver()
{
    std::vector<Engine::Mail> mail;
    {
        const std::lock_guard lock(m_engine->mailLock);
        mail.swap(m_engine->mail);
    }
    for (const Engine::Mail &report : mail) {
        // Reports of a sound since stopped or replaced are dropped here.
        if (!m_playing || report.sound != m_sound)
            continue;
        switch (report.what) {
        case Position:
            Q_EMIT positionChanged(report.ms);
            break;
        case Finished:
            m_playing = false;
            Q_EMIT finished();
            break;
        case Failed:
            m_playing = false;
            Q_EMIT failed(report.message);
            break;
        }
    }
}
