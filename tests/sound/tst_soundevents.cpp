// SPDX-License-Identifier: GPL-3.0-or-later
#include "capturereader.h"
#include "characterfile.h"
#include "soundplayer.h"
#include "speechclip.h"
#include "speechmatch.h"
#include "synthesiser.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Long enough for a sound to be heard out after the server came back, on a busy machine.
constexpr int EndWithinMs = 20'000;

std::optional<QString> pactl(const QStringList &args)
{
    QProcess client;
    client.start(QStringLiteral("pactl"), args);
    if (!client.waitForFinished(10'000) || client.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(client.readAllStandardOutput());
}

// The session's sound server, killed or started again as tests/session/sound.sh does it.
bool soundServer(const QString &command)
{
    return QProcess::execute(QStringLiteral(TALVORO_SESSION_SOUND_SCRIPT),
                             { command, qEnvironmentVariable("TALVORO_SESSION_DIR") })
        == 0;
}

// One stream's block of `pactl list sink-inputs`, for the stream whose media.name is name.
QString streamNamed(const QString &name)
{
    const QStringList blocks = pactl({ QStringLiteral("list"), QStringLiteral("sink-inputs") })
                                   .value_or(QString())
                                   .split(QRegularExpression(QStringLiteral("\n(?=Sink Input #)")));
    for (const QString &block : blocks) {
        if (block.contains(QStringLiteral("media.name = \"%1\"").arg(name)))
            return block;
    }
    return {};
}

QString streamProperty(const QString &block, const QString &key)
{
    const QRegularExpression line(
        QStringLiteral("\\b%1 = \"([^\"]*)\"").arg(QRegularExpression::escape(key)));
    return line.match(block).captured(1);
}

// Whether every stream plays on the output named sink.
bool streamsOn(const QString &sink)
{
    const auto column = [](const QString &line, int i) { return line.section(u'\t', i, i); };
    const QStringList sinks =
        pactl({ QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks") })
            .value_or(QString())
            .split(u'\n', Qt::SkipEmptyParts);
    const auto named = std::find_if(sinks.cbegin(), sinks.cend(),
                                    [&](const QString &line) { return column(line, 1) == sink; });
    if (named == sinks.cend())
        return false;
    const QStringList streams =
        pactl({ QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs") })
            .value_or(QString())
            .split(u'\n', Qt::SkipEmptyParts);
    return std::all_of(streams.cbegin(), streams.cend(),
                       [&](const QString &line) { return column(line, 1) == column(*named, 0); });
}

bool onPipeWire()
{
    return qEnvironmentVariable("TALVORO_SESSION_SOUND") == QLatin1String("pipewire");
}

SoundIdentity testIdentity()
{
    return { QStringLiteral("Talvoro"), QStringLiteral("org.talvoro.Talvoro"),
             QStringLiteral("talvoro"), QStringLiteral("game"),
             QStringLiteral("Zindrel speaking") };
}

/** @brief One sound played through a SoundPlayer, and what it reported. */
class Playback
{
public:
    explicit Playback(SoundPlayer &player)
        : m_player(player)
        , finished(&player, &SoundPlayer::finished)
        , failed(&player, &SoundPlayer::failed)
    {
        QObject::connect(&player, &SoundPlayer::positionChanged, &player, [this](qint64 ms) {
            // Reports that waited for this thread while it was held up arrive together: only
            // the newest of them says where the sound is now.
            const qint64 now = CaptureReader::monotonicMs();
            if (!positions.isEmpty() && positions.constLast().first == now)
                positions.last().second = ms;
            else
                positions.append({ now, ms });
        });
    }
    void play(const QByteArray &pcm)
    {
        m_player.begin();
        m_player.append(pcm);
        m_player.finish();
    }
    bool heardPast(qint64 ms, int withinMs)
    {
        return QTest::qWaitFor(
            [&] { return !positions.isEmpty() && positions.constLast().second > ms; }, withinMs);
    }
    QString failure() const
    {
        return failed.isEmpty() ? QString() : failed.first().first().toString();
    }

    QList<std::pair<qint64, qint64>> positions; // (monotonic ms, position in ms)

private:
    SoundPlayer &m_player;

public:
    QSignalSpy finished;
    QSignalSpy failed;
};

} // namespace

/**
 * @brief What players' machines do to a sound server while the game speaks: outputs chosen,
 * unplugged and put to sleep, the server restarted. Listened to at the capturing sink.
 */
class TestSoundEvents : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void mixerShowsTheGameAndRemembersItsVolume();
    void followsTheDefaultOutput_data();
    void followsTheDefaultOutput();
    void playsOnWhenItsOutputIsRemoved_data();
    void playsOnWhenItsOutputIsRemoved();
    void outlivesARestartedServer_data();
    void outlivesARestartedServer();
    void sleepingOutputHoldsTheSoundBack();
    void positionIsWhatIsHeard();
    void endComesAsTheLastSampleIsHeard();

private:
    // Whether heard holds all of clip; missingMs of it may be short of it, at its start too
    // (an output that came back a moment after the sound began).
    static bool heardWhole(const QByteArray &heard, const QByteArray &clip, QString *why,
                           int missingMs = 60);

    CaptureReader m_capture;
    SpeechClip m_short; // about a second
    SpeechClip m_long;  // about five seconds
    std::unique_ptr<SoundPlayer> m_player;
};

void TestSoundEvents::initTestCase()
{
    const QByteArray dir = qgetenv("TALVORO_SESSION_DIR");
    QVERIFY2(!dir.isEmpty(), "runs only inside the test session");
    QVERIFY(m_capture.start(dir + "/capture.fifo"));
    m_short = Synthesiser::synthesise(QStringLiteral("forty two"), VoiceSettings());
    m_long = Synthesiser::synthesise(
        QStringLiteral("seven thousand three hundred fifty two, and then four hundred eighteen "
                       "thousand six hundred and nine"),
        VoiceSettings());
    QVERIFY(m_long.durationMs() > 4000);
}

void TestSoundEvents::init()
{
    QVERIFY(setDefaultSink(QStringLiteral("capture")));
    m_player = std::make_unique<SoundPlayer>(testIdentity(), SpeechClip::SampleRate, 1);
    QString error;
    QVERIFY2(m_player->waitForServer(5000, &error), qPrintable(error));
    m_capture.take();
}

void TestSoundEvents::cleanup()
{
    m_player.reset();
    // A test that failed midway leaves the server as it should be for the next.
    if (!pactl({ QStringLiteral("info") }))
        soundServer(QStringLiteral("restart"));
    pactl({ QStringLiteral("suspend-sink"), QStringLiteral("capture"), QStringLiteral("0") });
}

void TestSoundEvents::cleanupTestCase()
{
    setDefaultSink(QStringLiteral("quiet"));
    m_capture.stop();
}

bool TestSoundEvents::heardWhole(const QByteArray &heard, const QByteArray &clip, QString *why,
                                 int missingMs)
{
    // A stream the server moved between outputs of different rates is resampled on its way:
    // the whole sound matches a little less (0.87 seen on PipeWire), another text far less.
    // Matched without the start that may be missing: a recording that begins inside the sound
    // has no place for all of it, and its best place for all of it is a few voice periods off.
    const qsizetype mayMiss = qsizetype(missingMs) * SpeechClip::SampleRate / 1000 * 2;
    const double match = bestMatch(heard, clip.mid(std::min(mayMiss, clip.size() / 2)));
    const int extraMs = loudMs(heard) - loudMs(clip);
    *why = QStringLiteral("match %1, %2 ms more sound than the clip").arg(match).arg(extraMs);
    if (match > 0.8 && extraMs <= 60 && extraMs >= -missingMs)
        return true;
    // What was heard, and what should have been, for a listen (16 kHz mono s16le).
    const QString name =
        QStringLiteral("tst_soundevents-%1-%2")
            .arg(QString::fromLatin1(QTest::currentTestFunction()),
                 QString::fromLatin1(QTest::currentDataTag()))
            .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]+")), QStringLiteral("_"));
    const QString heardFile = QDir::temp().filePath(name + QStringLiteral("-heard.raw"));
    const QString clipFile = QDir::temp().filePath(name + QStringLiteral("-clip.raw"));
    for (const auto &[path, pcm] : { std::pair(heardFile, heard), std::pair(clipFile, clip) }) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(pcm);
    }
    *why += QStringLiteral(" (heard: %1, clip: %2)").arg(heardFile, clipFile);
    return false;
}

void TestSoundEvents::mixerShowsTheGameAndRemembersItsVolume()
{
    {
        Playback playback(*m_player);
        playback.play(m_long.pcm);
        QVERIFY(playback.heardPast(200, 10'000));
        const QString stream = streamNamed(QStringLiteral("Zindrel speaking"));
        QVERIFY2(!stream.isEmpty(), "no stream of ours in pactl list sink-inputs");
        QCOMPARE(streamProperty(stream, QStringLiteral("application.name")),
                 QStringLiteral("Talvoro"));
        QCOMPARE(streamProperty(stream, QStringLiteral("application.id")),
                 QStringLiteral("org.talvoro.Talvoro"));
        QCOMPARE(streamProperty(stream, QStringLiteral("application.icon_name")),
                 QStringLiteral("talvoro"));
        QCOMPARE(streamProperty(stream, QStringLiteral("media.role")), QStringLiteral("game"));
        const QString index = stream.section(QLatin1Char('#'), 1).section(QLatin1Char('\n'), 0, 0);
        QVERIFY(pactl({ QStringLiteral("set-sink-input-volume"), index, QStringLiteral("40%") }));
        QTest::qWait(500); // the server's restore module takes note
        m_player->stop();
    }

    // The next run: another client, another stream.
    m_player = std::make_unique<SoundPlayer>(testIdentity(), SpeechClip::SampleRate, 1);
    Playback again(*m_player);
    again.play(m_long.pcm);
    QVERIFY(again.heardPast(200, 10'000));
    const QString stream = streamNamed(QStringLiteral("Zindrel speaking"));
    const QString index = stream.section(QLatin1Char('#'), 1).section(QLatin1Char('\n'), 0, 0);
    const bool remembered = stream.contains(QRegularExpression(QStringLiteral("Volume:.* 40%")));
    // Back to full volume for the tests that listen, whatever happened.
    pactl({ QStringLiteral("set-sink-input-volume"), index, QStringLiteral("100%") });
    QTest::qWait(500);
    QVERIFY2(remembered, qPrintable(stream));
}

void TestSoundEvents::followsTheDefaultOutput_data()
{
    QTest::addColumn<bool>("midSound");
    QTest::newRow("chosen while silent") << false;
    QTest::newRow("chosen mid-sound") << true;
}

void TestSoundEvents::followsTheDefaultOutput()
{
    QFETCH(bool, midSound);
    QVERIFY(setDefaultSink(QStringLiteral("quiet")));
    Playback playback(*m_player);
    if (!midSound) {
        // A sound on the old output first: what the next plays on is the question.
        playback.play(m_short.pcm);
        QTRY_COMPARE_WITH_TIMEOUT(playback.finished.count(), 1, EndWithinMs);
        QTest::qWait(1500); // as long as a player takes to pick another output, at least
        QVERIFY(setDefaultSink(QStringLiteral("capture")));
        // The next sound comes once the output is chosen. PipeWire's session manager moves the
        // stream standing by to the new default in its own time, after pactl has returned
        // (PulseAudio before): a sound begun sooner starts on the old one.
        QVERIFY2(QTest::qWaitFor([] { return streamsOn(QStringLiteral("capture")); }, 5000),
                 "the stream standing by was not moved to the new default output");
        m_capture.take();
        playback.play(m_short.pcm);
        QTRY_COMPARE_WITH_TIMEOUT(playback.finished.count(), 2, EndWithinMs);
        QTest::qWait(300);
        QString why;
        QVERIFY2(heardWhole(m_capture.take(), m_short.pcm, &why), qPrintable(why));
    } else {
        playback.play(m_long.pcm);
        QVERIFY(playback.heardPast(1000, 10'000));
        m_capture.take();
        QVERIFY(setDefaultSink(QStringLiteral("capture")));
        QTRY_COMPARE_WITH_TIMEOUT(playback.finished.count(), 1, EndWithinMs);
        QTest::qWait(300);
        const int heard = loudMs(m_capture.take());
        QVERIFY2(heard > loudMs(m_long.pcm) / 3,
                 qPrintable(QStringLiteral("%1 ms heard on the new output").arg(heard)));
    }
    QVERIFY2(playback.failed.isEmpty(), qPrintable(playback.failure()));
}

void TestSoundEvents::playsOnWhenItsOutputIsRemoved_data()
{
    QTest::addColumn<bool>("midSound");
    QTest::newRow("unplugged mid-sound") << true;
    QTest::newRow("unplugged between sounds") << false;
}

void TestSoundEvents::playsOnWhenItsOutputIsRemoved()
{
    QFETCH(bool, midSound);
    // A headset: the default output while it is there.
    const std::optional<QString> module =
        pactl({ QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                QStringLiteral("sink_name=headset") });
    QVERIFY(module);
    QVERIFY(QTest::qWaitFor([] { return setDefaultSink(QStringLiteral("headset")); }, 5000));
    const auto unplug = [&] {
        return pactl({ QStringLiteral("unload-module"), module->trimmed() }).has_value();
    };

    Playback playback(*m_player);
    playback.play(m_long.pcm);
    if (midSound) {
        QVERIFY(playback.heardPast(1000, 10'000));
        QVERIFY(unplug());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(playback.finished.count(), 1, EndWithinMs);
        QTest::qWait(1500);
        QVERIFY(unplug());
        QTest::qWait(500);
        playback.play(m_long.pcm);
    }
    // Wherever the server took the sound, it is played out to its end, and the next follows.
    QTRY_COMPARE_WITH_TIMEOUT(playback.finished.count(), midSound ? 1 : 2, EndWithinMs);
    QCOMPARE(playback.positions.constLast().second, qint64(m_long.durationMs()));
    QVERIFY(setDefaultSink(QStringLiteral("capture")));
    m_capture.take();
    playback.play(m_short.pcm);
    QTRY_COMPARE_WITH_TIMEOUT(playback.finished.count(), midSound ? 2 : 3, EndWithinMs);
    QTest::qWait(300);
    QVERIFY2(playback.failed.isEmpty(), qPrintable(playback.failure()));
    QString why;
    QVERIFY2(heardWhole(m_capture.take(), m_short.pcm, &why), qPrintable(why));
}

void TestSoundEvents::outlivesARestartedServer_data()
{
    QTest::addColumn<bool>("midSound");
    QTest::newRow("restarted mid-sound") << true;
    QTest::newRow("restarted while idle, a sound asked for as it answers") << false;
}

void TestSoundEvents::outlivesARestartedServer()
{
    QFETCH(bool, midSound);
    Playback playback(*m_player);
    const SpeechClip &clip = midSound ? m_long : m_short;
    if (midSound) {
        playback.play(clip.pcm);
        QVERIFY(playback.heardPast(800, 10'000));
        QVERIFY(soundServer(QStringLiteral("kill")));
        QTest::qWait(1000);
        m_capture.take();
        QVERIFY(soundServer(QStringLiteral("restart")));
    } else {
        QVERIFY(soundServer(QStringLiteral("kill")));
        QTest::qWait(1000);
        m_capture.take();
        QProcess restart;
        restart.start(QStringLiteral(TALVORO_SESSION_SOUND_SCRIPT),
                      { QStringLiteral("restart"), qEnvironmentVariable("TALVORO_SESSION_DIR") });
        QVERIFY(
            QTest::qWaitFor([] { return pactl({ QStringLiteral("info") }).has_value(); }, 10'000));
        playback.play(clip.pcm);
        QVERIFY(restart.state() == QProcess::NotRunning || restart.waitForFinished(20'000));
        QCOMPARE(restart.exitCode(), 0);
    }
    // The sound the server cut, or the one asked for while it was away, is heard whole. On
    // PipeWire the capturing output is the restarted service's own (it is loaded through it)
    // and comes back a moment after the server answers, the sound already playing: up to a
    // quarter of a second of it may be missed there, as on no output of a player's machine.
    QTRY_COMPARE_WITH_TIMEOUT(playback.finished.count(), 1, EndWithinMs);
    QTest::qWait(300);
    QVERIFY2(playback.failed.isEmpty(), qPrintable(playback.failure()));
    QString why;
    QVERIFY2(heardWhole(m_capture.take(), clip.pcm, &why, onPipeWire() ? 250 : 60),
             qPrintable(why));
}

void TestSoundEvents::sleepingOutputHoldsTheSoundBack()
{
    QVERIFY(
        pactl({ QStringLiteral("suspend-sink"), QStringLiteral("capture"), QStringLiteral("1") }));
    Playback playback(*m_player);
    playback.play(m_short.pcm);
    QTest::qWait(3000);
    const qint64 sleptAt = playback.positions.isEmpty() ? 0 : playback.positions.constLast().second;
    const int endedAsleep = playback.finished.count();
    QVERIFY(
        pactl({ QStringLiteral("suspend-sink"), QStringLiteral("capture"), QStringLiteral("0") }));
    QTRY_COMPARE_WITH_TIMEOUT(playback.finished.count(), 1, EndWithinMs);
    QTest::qWait(300);
    QVERIFY2(playback.failed.isEmpty(), qPrintable(playback.failure()));
    // PulseAudio keeps an output the player put to sleep asleep: nothing is heard meanwhile,
    // and the clock says so. PipeWire wakes it for the first stream that plays on it.
    if (!onPipeWire()) {
        QCOMPARE(endedAsleep, 0);
        QVERIFY2(sleptAt < 200, qPrintable(QStringLiteral("at %1 ms while asleep").arg(sleptAt)));
    }
    QString why;
    QVERIFY2(heardWhole(m_capture.take(), m_short.pcm, &why), qPrintable(why));
}

void TestSoundEvents::positionIsWhatIsHeard()
{
    // PipeWire with the graph's quantum forced to 8192 samples (170 ms at 48 kHz), as a slow
    // output (Bluetooth, say) has it: the output takes the sound in large blocks, long after it
    // was handed over. The capturing sink writes each block into its pipe as it plays it.
    if (!onPipeWire()) {
        QSKIP("PulseAudio's pipe sink writes its sound into the pipe ahead of its own clock, by "
              "its latency: what arrives there is no measure of what the output plays");
    }
    const auto quantum = [](const char *samples) {
        return QProcess::execute(QStringLiteral("pw-metadata"),
                                 { QStringLiteral("-n"), QStringLiteral("settings"),
                                   QStringLiteral("0"), QStringLiteral("clock.force-quantum"),
                                   QString::fromLatin1(samples) })
            == 0;
    };
    QVERIFY(quantum("8192"));
    const auto restore = qScopeGuard([&] { quantum("0"); });
    QTest::qWait(500);
    m_capture.take();
    Playback playback(*m_player);
    playback.play(m_long.pcm);
    QTRY_COMPARE_WITH_TIMEOUT(playback.finished.count(), 1, EndWithinMs);
    QTest::qWait(500);
    // One block of the sink's may take several reads of the pipe: reads a few ms apart are one.
    QList<std::pair<qint64, qsizetype>> arrivals;
    for (const auto &[at, end] : m_capture.arrivals()) {
        if (!arrivals.isEmpty() && at - arrivals.constLast().first <= 5)
            arrivals.last().second = end;
        else
            arrivals.append({ at, end });
    }
    const QByteArray heard = m_capture.take();
    const SpeechMatch match = findSpeech(heard, m_long.pcm);
    QVERIFY2(match.score > 0.9, qPrintable(QString::number(match.score)));

    // What the output had played by a moment: all it had written to the pipe by then. The sink
    // writes a block in the cycle that also answers the client's timing, and the position that
    // answer gives may reach this thread before the block reaches the pipe's reader, when the
    // reader is held up (seen: 2409 ms judged against the block before, 148 ms off): a block
    // that arrives within SameCycleMs of a report is the report's own. Reports come up to about
    // 45 ms after their block, and the next block a whole cycle (170 ms) after: a position a
    // block late, or one ahead, is as far off as ever.
    constexpr qint64 SameCycleMs = 20;
    const auto heardAt = [&](qint64 t) -> std::optional<qint64> {
        std::optional<qint64> heard;
        for (const auto &[at, end] : arrivals) {
            if (at > t + SameCycleMs)
                break;
            heard = (end / 2 - match.offset) / (SpeechClip::SampleRate / 1000);
        }
        return heard;
    };
    qint64 worst = 0;
    QList<qint64> errors;
    QStringList reports; // "position: error" in the order they came, for a failure to show
    for (const auto &[at, ms] : playback.positions) {
        if (ms < 300 || ms > m_long.durationMs() - 300)
            continue;
        if (const std::optional<qint64> played = heardAt(at)) {
            errors << ms - *played;
            reports << QStringLiteral("%1: %2").arg(ms).arg(ms - *played);
            if (std::abs(ms - *played) > std::abs(worst))
                worst = ms - *played;
        }
    }
    QVERIFY(errors.size() > 20);
    QList<qint64> offBy; // each report's error, however it goes, the largest first
    for (const qint64 error : std::as_const(errors))
        offBy << std::abs(error);
    std::sort(offBy.begin(), offBy.end(), std::greater<>());
    std::sort(errors.begin(), errors.end());
    qInfo("position minus what was heard, over %lld reports: median %lld ms, worst %lld ms",
          qlonglong(errors.size()), errors.at(errors.size() / 2), worst);
    // Every report within 30 ms of what was heard, but one: a server held up for a moment on a
    // loaded machine (pipewire-pulse's log says "client missed N wakeups") answers a cycle's
    // timing late, and a report made meanwhile is up to a cycle (170 ms) off, as the mouth is
    // for that moment. A clock off for good, or off twice, fails.
    QVERIFY2(offBy.at(1) <= 30 && offBy.at(0) <= 200,
             qPrintable(QStringLiteral("%1 ms off; each report's position and its error, in ms: %2")
                            .arg(worst)
                            .arg(reports.join(QStringLiteral(", ")))));
}

void TestSoundEvents::endComesAsTheLastSampleIsHeard()
{
    // Sounds one after another, as replies and numbers are: each ends, for the next to begin,
    // as its last sample leaves the output, not a safety margin later.
    QList<qint64> late;
    for (int i = 0; i < 5; ++i) {
        m_capture.take();
        Playback playback(*m_player);
        qint64 endedAt = -1;
        QObject::connect(m_player.get(), &SoundPlayer::finished, m_player.get(),
                         [&endedAt] { endedAt = CaptureReader::monotonicMs(); });
        playback.play(m_short.pcm);
        QTRY_COMPARE_WITH_TIMEOUT(playback.finished.count(), 1, EndWithinMs);
        QTest::qWait(300);
        const QList<std::pair<qint64, qsizetype>> arrivals = m_capture.arrivals();
        const QByteArray heard = m_capture.take();
        const SpeechMatch match = findSpeech(heard, m_short.pcm);
        QVERIFY2(match.score > 0.9, qPrintable(QString::number(match.score)));
        // When the pipe received the sound's last byte.
        const qsizetype lastByte = match.offset * 2 + m_short.pcm.size();
        qint64 arrived = -1;
        for (const auto &[at, end] : arrivals) {
            if (end >= lastByte) {
                arrived = at;
                break;
            }
        }
        QVERIFY(arrived >= 0);
        late << endedAt - arrived;
    }
    std::sort(late.begin(), late.end());
    QStringList shown;
    for (const qint64 ms : std::as_const(late))
        shown << QString::number(ms);
    qInfo("the end came after the last sample reached the output's pipe by %s ms",
          qPrintable(shown.join(QStringLiteral(", "))));
    // The pipe of PulseAudio's sink is written ahead of its clock, so the end comes some tens of
    // milliseconds after the last byte; 300 ms more is the margin the clock must not need.
    const qint64 median = late.at(late.size() / 2);
    QVERIFY2(median < 200,
             qPrintable(QStringLiteral("median %1 ms after the last sample").arg(median)));
}

QTEST_GUILESS_MAIN(TestSoundEvents)
#include "tst_soundevents.moc"
