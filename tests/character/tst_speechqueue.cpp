// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakefigure.h"
#include "speakingcharacter.h"
#include "speechsynthesis.h"
#include "steppedaudiooutput.h"

#include <QHash>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <optional>

/** @brief Synthesis that waits to be told: each clip is 200 ms of its job number. */
class FakeSynthesis : public SpeechSynthesis
{
    Q_OBJECT
public:
    // Every clip, made on request or ahead of time, lasts this long. The expected timings in the
    // tests are multiples of it.
    static constexpr int ClipMs = 200;
    // Prepared clips use this sample value, while delivered clips use their job number, so runs()
    // can tell which kind played.
    static constexpr qint16 PreparedSample = 100;

    void request(quint64 job, const QString &words) override
    {
        // m_jobs keeps every request, even cancelled ones, for requested() and job(). m_waiting
        // holds only those not yet delivered.
        m_jobs.append({ job, words });
        m_waiting.append(job);
    }
    void cancelAll() override
    {
        // Only the waiting list is cleared; deliver() can still send a cancelled job's result. The
        // count lets tests check how many times the character cancelled.
        m_waiting.clear();
        ++m_cancels;
    }
    // Only records the words. prepared() finds nothing until a test calls makePrepared for them.
    void prepare(const QString &words) override { m_prepared << words; }
    std::optional<SpeechClip> prepared(const QString &words) const override
    {
        return m_made.contains(words) ? std::optional(m_made.value(words)) : std::nullopt;
    }
    // Makes words asked for ahead: 200 ms of PreparedSample.
    void makePrepared(const QString &words)
    {
        // QVERIFY returns from this helper on failure, so a clip is made only for words the
        // character actually asked to prepare.
        QVERIFY(m_prepared.contains(words));
        SpeechClip clip;
        // The size is given in bytes; the fill below divides by two because each sample is a
        // 16-bit value.
        clip.pcm.resize(ClipMs * SpeechClip::BytesPerMs);
        auto *samples = reinterpret_cast<qint16 *>(clip.pcm.data());
        std::fill(samples, samples + clip.pcm.size() / 2, PreparedSample);
        clip.track = { { words, ClipMs } };
        m_made.insert(words, clip);
    }

    QStringList requested() const
    {
        QStringList words;
        for (const auto &job : m_jobs)
            words << job.second;
        return words;
    }
    quint64 job(const QString &words) const
    {
        for (const auto &job : m_jobs) {
            if (job.second == words)
                return job.first;
        }
        return 0;
    }
    // Delivers a job, even one cancelled meanwhile (it was already running).
    void deliver(const QString &words)
    {
        const quint64 id = job(words);
        QVERIFY2(id, qPrintable(words));
        m_waiting.removeAll(id);
        SpeechClip clip;
        // Rounds the byte count down to an even number, so the clip holds whole 16-bit samples.
        clip.pcm.resize(ClipMs * SpeechClip::BytesPerMs / 2 * 2);
        auto *samples = reinterpret_cast<qint16 *>(clip.pcm.data());
        for (qsizetype i = 0; i < clip.pcm.size() / 2; ++i)
            samples[i] = qint16(id);
        clip.track = { { QStringLiteral("pau"), 10 }, { words, ClipMs } };
        // Emitted even for a cancelled job. The character must ignore results it no longer
        // expects.
        Q_EMIT synthesised(id, clip);
    }
    void deliverWaiting()
    {
        // Repeats until nothing is waiting. Deliveries can trigger new requests, and those are
        // delivered in the same call, so one call drains the whole chain.
        while (!m_waiting.isEmpty()) {
            const quint64 id = m_waiting.first();
            // A delivery may ask for more synthesis, which grows m_jobs: walk a copy.
            const auto jobs = m_jobs;
            for (const auto &job : jobs) {
                if (job.first == id)
                    deliver(job.second);
            }
        }
    }
    int cancels() const { return m_cancels; }
    QStringList prepared() const { return m_prepared; }

private:
    QList<QPair<quint64, QString>> m_jobs;
    QList<quint64> m_waiting;
    QStringList m_prepared;
    QHash<QString, SpeechClip> m_made;
    int m_cancels = 0;
};

using Runs = QList<QPair<int, int>>; // sample value, milliseconds

// The played sound as runs of equal samples: which clip played, and the pauses between.
static Runs runs(const QByteArray &pcm)
{
    // Samples the first value of each millisecond and merges equal neighbours into runs. Clips of
    // 200 ms of 1 then 200 ms of 2 give {{1,200},{2,200}}. A final partial millisecond is ignored.
    Runs result;
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    // Each step covers one millisecond, SampleRate / 1000 samples.
    const qsizetype perMs = SpeechClip::SampleRate / 1000;
    for (qsizetype i = 0; i + perMs <= pcm.size() / 2; i += perMs) {
        if (result.isEmpty() || result.last().first != samples[i])
            result.append({ samples[i], 0 });
        ++result.last().second;
    }
    return result;
}

/** @brief The request queue: order, just-in-time synthesis, stop, lip sync, failures. */
class TestSpeechQueue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void playsRequestsStrictlyInOrder();
    void emptyTextTakesNoTime();
    void synthesisesOnlyJustAhead();
    void longTextStartsAtOnceAndPlaysPieceByPiece();
    void veryLongTextIsCutAsItIsSaid();
    void mouthFollowsPlaybackPosition();
    void moveSpeed_data();
    void moveSpeed();
    void replyMadeAheadPlaysAtOnceInItsTurn();
    void voiceWaitsForTheProgramsFirstFrame_data();
    void voiceWaitsForTheProgramsFirstFrame();

    void stopDuringSpeechCutsSoundAndDropsQueue();
    void stopDuringMoveHaltsIt();
    void stopCompletesAppearance_data();
    void stopCompletesAppearance();
    void stopWhenSilentChangesNothing();

    void languageId_data();
    void languageId();
    void showFailsWithoutAudioOutput();
    void audioFailureIsReportedAndDropsQueue();

private:
    FakeFigure *m_figure = nullptr;
    SteppedAudioOutput *m_audio = nullptr;
    FakeSynthesis *m_synthesis = nullptr;
    std::unique_ptr<SpeakingCharacter> m_character;
    std::unique_ptr<QSignalSpy> m_idle;
};

void TestSpeechQueue::init()
{
    // The character takes ownership of the three fakes. Raw pointers are kept so tests can drive
    // them, and they stay valid only while m_character lives.
    auto figure = std::make_unique<FakeFigure>();
    auto audio = std::make_unique<SteppedAudioOutput>();
    auto synthesis = std::make_unique<FakeSynthesis>();
    m_figure = figure.get();
    m_audio = audio.get();
    m_synthesis = synthesis.get();
    m_character = std::make_unique<SpeakingCharacter>(std::move(figure), std::move(audio),
                                                      std::move(synthesis));
    // Created after the character it watches, so it counts every idle signal.
    m_idle = std::make_unique<QSignalSpy>(m_character.get(), &Character::idle);
}

void TestSpeechQueue::cleanup()
{
    // The spy is destroyed before the character. Destroying the character also destroys the fakes
    // the raw pointers refer to.
    m_idle.reset();
    m_character.reset();
}

void TestSpeechQueue::playsRequestsStrictlyInOrder()
{
    QString error;
    QVERIFY(m_character->show(false, &error));
    m_character->speak(QStringLiteral("Hello"));
    // An empty speed gives the default 1000 ms glide, as moveSpeed_data shows.
    m_character->moveTo(0, 700, MoveSpeed::empty());
    m_character->speak(QStringLiteral("Bye"));

    // Both lines are synthesised while the figure appears, but nothing sounds before it has.
    QCOMPARE(m_figure->takeLog(), QStringList{ "appear" });
    QCOMPARE(m_synthesis->requested(), (QStringList{ "Hello", "Bye" }));
    m_synthesis->deliverWaiting();
    // The clips are ready, but nothing plays until the figure has finished appearing.
    QVERIFY(!m_audio->isPlaying());

    m_figure->finishAppearing();
    QCOMPARE(m_figure->takeLog(), QStringList{ "speech Hello" });
    m_audio->advance(1000);
    QCOMPARE(m_figure->takeLog(), (QStringList{ "end speech", "glide 0,700 1000ms" }));
    QVERIFY(!m_audio->isPlaying());
    // The queue still holds the glide and "Bye", so the character is not idle yet.
    QCOMPARE(m_idle->count(), 0);

    m_figure->finishGliding();
    QCOMPARE(m_figure->takeLog(), QStringList{ "speech Bye" });
    m_audio->advance(1000);
    QCOMPARE(m_figure->takeLog(), QStringList{ "end speech" });
    QCOMPARE(m_idle->count(), 1);
    // Only speech reaches the output: job 1 for 200 ms, then job 2. The glide adds no sound.
    QCOMPARE(runs(m_audio->played()), (Runs{ { 1, 200 }, { 2, 200 } }));
}

void TestSpeechQueue::emptyTextTakesNoTime()
{
    m_character->speak(QString());
    m_character->speak(QStringLiteral(" ... "));
    m_character->speak(QStringLiteral("After"));
    // Empty text and text of only punctuation and spaces lead to no synthesis at all, so only
    // "After" is asked for.
    QCOMPARE(m_synthesis->requested(), QStringList{ "After" });
    m_synthesis->deliverWaiting();
    QVERIFY(m_audio->isPlaying());
    QCOMPARE(m_audio->sounds().size(), 1);
}

void TestSpeechQueue::synthesisesOnlyJustAhead()
{
    for (int i = 1; i <= 1000; ++i)
        m_character->speak(QStringLiteral("Line %1").arg(i));
    // Numbers arrive as words, so the text is normalised before synthesis. Only the first two of
    // 1000 lines are requested.
    QCOMPARE(m_synthesis->requested(), (QStringList{ "Line one", "Line two" }));

    // Once the first line is handed to the output, the look-ahead moves one line on; a line
    // synthesised but not yet playing still counts.
    m_synthesis->deliver(QStringLiteral("Line one"));
    m_synthesis->deliver(QStringLiteral("Line two"));
    QCOMPARE(m_synthesis->requested().size(), 3);
    m_audio->advance(1000);
    QCOMPARE(m_synthesis->requested().size(), 4);
    // One line has finished playing, leaving 999 waiting.
    QCOMPARE(m_character->pendingRequests(), 999);
}

void TestSpeechQueue::longTextStartsAtOnceAndPlaysPieceByPiece()
{
    m_character->speak(QStringLiteral("One. Two.\nThree"));
    // The text is split into pieces at sentence and line ends. Only the first pieces are requested
    // at once.
    QCOMPARE(m_synthesis->requested(), (QStringList{ "One.", "Two." }));

    m_synthesis->deliver(QStringLiteral("One."));
    QVERIFY(m_audio->isPlaying()); // the first piece plays before the rest is synthesised
    QCOMPARE(m_synthesis->requested(), (QStringList{ "One.", "Two.", "Three" }));

    m_synthesis->deliver(QStringLiteral("Two."));
    m_synthesis->deliver(QStringLiteral("Three"));
    m_audio->advance(10000);
    const int sentence = TextNormaliser::SentencePauseMs;
    const int line = TextNormaliser::LinePauseMs;
    QCOMPARE(runs(m_audio->played()),
             (Runs{ { 1, 200 }, { 0, sentence }, { 2, 200 }, { 0, line }, { 3, 200 } }));
    QCOMPARE(m_idle->count(), 1);
}

void TestSpeechQueue::veryLongTextIsCutAsItIsSaid()
{
    // Many slices long; said as the same pieces, with the same pauses, as if cut in one go.
    // Every piece differs: the fake synthesis tells jobs apart by their words.
    QString text;
    // Builds text at least three slices long, each line with a different number, so job() can tell
    // all the pieces apart.
    for (int i = 1; text.size() < 3 * SpeakingCharacter::SliceChars; ++i)
        text += QStringLiteral("Line %1. It goes on and on, %1 times.\n").arg(i);
    // The pieces a single cut would make; the sliced text must be said as exactly these.
    const QList<TextNormaliser::Piece> pieces = TextNormaliser::pieces(text);
    m_character->speak(text);
    m_character->speak(QStringLiteral("After"));
    QCOMPARE(m_synthesis->requested().size(), SpeakingCharacter::LookAhead);

    // Each round delivers all outstanding synthesis and plays one second, until the queue is
    // empty.
    while (m_idle->isEmpty()) {
        m_synthesis->deliverWaiting();
        m_audio->advance(1000);
    }
    QStringList expected;
    int expectedMs = 0;
    for (const TextNormaliser::Piece &piece : pieces) {
        expected << piece.words;
        // Each piece adds a 200 ms clip and its own pause. Three pieces with pauses of 400, 400
        // and 0 ms would give 3 × 200 + 800 = 1400 ms.
        expectedMs += FakeSynthesis::ClipMs + piece.pauseAfterMs;
    }
    QCOMPARE(m_synthesis->requested(), expected << QStringLiteral("After"));
    // The long text goes to the output as one sound and "After" as a second.
    QCOMPARE(m_audio->sounds().size(), 2);
    QCOMPARE(m_audio->sounds().first().size(), qsizetype(expectedMs) * SpeechClip::BytesPerMs);
}

void TestSpeechQueue::mouthFollowsPlaybackPosition()
{
    m_character->speak(QStringLiteral("One. Two."));
    m_synthesis->deliverWaiting();
    QCOMPARE(m_figure->takeLog(), QStringList{ "speech One." });
    m_audio->advance(120);
    m_audio->advance(300); // into the pause after the first piece
    QCOMPARE(m_figure->takeLog(), QStringList{});
    m_audio->advance(80); // 500 ms: 50 ms into the second piece
    QCOMPARE(m_figure->takeLog(), QStringList{ "speech Two." });
    // Positions are handed to the figure as playback advances. Within the first piece and its
    // pause, they count from that piece's start, giving 0, 120 and 420. From the second piece on
    // they restart, giving 50.
    QCOMPARE(m_figure->takePositions(), (QList<int>{ 0, 120, 420, 50 }));
}

void TestSpeechQueue::moveSpeed_data()
{
    QTest::addColumn<MoveSpeed>("speed");
    QTest::addColumn<int>("durationMs");
    QTest::newRow("left out") << MoveSpeed::omitted() << 1000;
    QTest::newRow("empty") << MoveSpeed::empty() << 1000;
    QTest::newRow("given") << MoveSpeed::milliseconds(250) << 250;
    // A left-out speed and an empty one both give the 1000 ms default. A negative time becomes an
    // immediate move.
    QTest::newRow("negative") << MoveSpeed::milliseconds(-5) << 0;
}

void TestSpeechQueue::moveSpeed()
{
    QFETCH(MoveSpeed, speed);
    QFETCH(int, durationMs);
    m_character->moveTo(300, 50, speed);
    QCOMPARE(m_figure->takeLog(),
             QStringList{ QStringLiteral("glide 300,50 %1ms").arg(durationMs) });
}

void TestSpeechQueue::replyMadeAheadPlaysAtOnceInItsTurn()
{
    m_character->prepare(QStringLiteral("Correct"));
    // prepare() asks synthesis ahead of time, and makePrepared stands in for that synthesis
    // finishing.
    m_synthesis->makePrepared(QStringLiteral("Correct"));

    // Nothing to wait for: its sound is handed over as it is asked for.
    m_character->speak(QStringLiteral("Correct"));
    QVERIFY(m_audio->isPlaying());
    // The prepared clip is used, so no new synthesis is requested.
    QVERIFY(m_synthesis->requested().isEmpty());
    m_audio->advance(1000);

    // Behind a line still being made, it waits its turn.
    m_character->speak(QStringLiteral("Seven"));
    m_character->speak(QStringLiteral("Correct"));
    QCOMPARE(m_synthesis->requested(), QStringList{ "Seven" });
    // Even with its clip ready, "Correct" must wait behind "Seven", which is not made yet.
    QVERIFY(!m_audio->isPlaying());
    m_synthesis->deliverWaiting();
    m_audio->advance(1000);
    m_audio->advance(1000);
    const qint16 made = FakeSynthesis::PreparedSample;
    const auto seven = qint16(m_synthesis->job(QStringLiteral("Seven")));
    QCOMPARE(runs(m_audio->played()), (Runs{ { made, 200 }, { seven, 200 }, { made, 200 } }));
    // Idle is reported twice: once after the first "Correct", and once after "Seven" and the
    // second "Correct".
    QCOMPARE(m_idle->count(), 2);
}

void TestSpeechQueue::voiceWaitsForTheProgramsFirstFrame_data()
{
    QTest::addColumn<QString>("program"); // what the program's own window does
    QTest::newRow("exposed after the requests") << "exposed";
    QTest::newRow("never exposed") << "hidden";
    QTest::newRow("already up") << "up";
}

void TestSpeechQueue::voiceWaitsForTheProgramsFirstFrame()
{
    QFETCH(QString, program);
    QWindow own;
    m_figure->setWindow(&own);
    QWindow main;
    if (program == QLatin1String("up")) {
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
    }
    // Synthesis requests and preparation are held until another window of the program shows its
    // first frame, or until a waiting time runs out.
    m_character->holdVoiceUntilFirstFrame();
    QString error;
    QVERIFY(m_character->show(false, &error));
    m_character->speak(QStringLiteral("Hello"));
    m_character->speak(QStringLiteral("Bye"));
    m_character->prepare(QStringLiteral("Correct"));

    const QStringList lines = { "Hello", "Bye" };
    if (program == QLatin1String("up")) {
        QCOMPARE(m_synthesis->requested(), lines);
    } else {
        // The character's own window is no frame of the program's.
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own));
        QVERIFY(m_synthesis->requested().isEmpty());
        QVERIFY(m_synthesis->prepared().isEmpty());
        if (program == QLatin1String("exposed")) {
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            // Lets the notice of the main window's first frame be handled before checking.
            QCoreApplication::processEvents(); // its first frame is out
            QCOMPARE(m_synthesis->requested(), lines);
        } else {
            // The main window never appears, so the requests go out only once FirstFrameWaitMs has
            // passed. The retry allows three times that.
            QTRY_COMPARE_WITH_TIMEOUT(m_synthesis->requested(), lines,
                                      SpeakingCharacter::FirstFrameWaitMs * 3);
        }
    }
    // Held preparation is released together with the spoken lines.
    QCOMPARE(m_synthesis->prepared(), QStringList{ "Correct" });

    // Said as asked, in order.
    m_synthesis->deliverWaiting();
    m_figure->finishAppearing();
    m_audio->advance(1000);
    m_audio->advance(1000);
    QCOMPARE(runs(m_audio->played()), (Runs{ { 1, 200 }, { 2, 200 } }));
    // Clears the figure's window before the local window is destroyed at the end of this test.
    m_figure->setWindow(nullptr);
}

void TestSpeechQueue::stopDuringSpeechCutsSoundAndDropsQueue()
{
    m_character->speak(QStringLiteral("First"));
    m_character->speak(QStringLiteral("Second"));
    m_character->moveTo(1, 2, MoveSpeed::omitted());
    m_synthesis->deliver(QStringLiteral("First"));
    m_audio->advance(50);
    m_figure->takeLog();

    m_character->stop();
    QVERIFY(!m_audio->isPlaying());
    // The sound stops at once, and the queued move is halted, not started.
    QCOMPARE(m_figure->takeLog(), (QStringList{ "end speech", "halt" }));
    QCOMPARE(m_synthesis->cancels(), 1);
    // The cancellation reaches synthesis once, and one idle marks that the queue is empty.
    QCOMPARE(m_idle->count(), 1);

    // The second line was being synthesised: its late result is ignored, and the next line
    // is synthesised afresh and played.
    m_character->speak(QStringLiteral("Third"));
    m_synthesis->deliver(QStringLiteral("Second"));
    QVERIFY(!m_audio->isPlaying());
    m_synthesis->deliver(QStringLiteral("Third"));
    m_audio->advance(1000);
    // The 50 ms of "First" already played are kept. The late "Second" never plays, and "Third",
    // job 3, plays in full.
    QCOMPARE(runs(m_audio->played()), (Runs{ { 1, 50 }, { 3, 200 } }));
    QCOMPARE(m_figure->takeLog(), (QStringList{ "speech Third", "end speech" }));
    QCOMPARE(m_idle->count(), 2);
}

void TestSpeechQueue::stopDuringMoveHaltsIt()
{
    m_character->moveTo(0, 700, MoveSpeed::empty());
    m_character->speak(QStringLiteral("Never"));
    m_character->stop();
    // The glide is halted, and the speech queued behind it is dropped.
    QCOMPARE(m_figure->takeLog(), (QStringList{ "glide 0,700 1000ms", "halt" }));

    m_character->speak(QStringLiteral("After"));
    m_figure->finishGliding(); // a late report of the halted move starts nothing
    m_synthesis->deliverWaiting();
    QCOMPARE(m_figure->takeLog(), QStringList{ "speech After" });
    m_audio->advance(1000);
    // "After" plays under its own job number, showing the dropped "Never" left nothing behind.
    QCOMPARE(runs(m_audio->played()), (Runs{ { int(m_synthesis->job("After")), 200 } }));
}

void TestSpeechQueue::stopCompletesAppearance_data()
{
    QTest::addColumn<bool>("showFirst");
    QTest::addColumn<QStringList>("logAfterStop");
    // Stopping completes the appearance rather than undoing it. A show still waiting behind a move
    // is done quickly first, then the move is halted.
    QTest::newRow("appearing") << true << QStringList{ "halt" };
    QTest::newRow("waiting behind a move") << false << QStringList{ "appear fast", "halt" };
}

void TestSpeechQueue::stopCompletesAppearance()
{
    QFETCH(bool, showFirst);
    QFETCH(QStringList, logAfterStop);
    QString error;
    if (!showFirst)
        m_character->moveTo(5, 5, MoveSpeed::omitted());
    QVERIFY(m_character->show(false, &error));
    m_figure->takeLog();

    m_character->stop();
    QCOMPARE(m_figure->takeLog(), logAfterStop);
    QVERIFY(m_figure->isVisible());
    QCOMPARE(m_idle->count(), 1);

    m_character->speak(QStringLiteral("Visible"));
    m_synthesis->deliverWaiting();
    // After the stop, new speech plays normally, so the figure is left in a state ready to speak.
    QVERIFY(m_audio->isPlaying());
}

void TestSpeechQueue::stopWhenSilentChangesNothing()
{
    m_character->stop();
    // With nothing queued, stop() reports no idle and cancels nothing.
    QCOMPARE(m_idle->count(), 0);
    m_character->speak(QStringLiteral("Still here"));
    m_synthesis->deliverWaiting();
    m_audio->advance(1000);
    QCOMPARE(m_audio->sounds().size(), 1);
    QCOMPARE(m_idle->count(), 1);
}

void TestSpeechQueue::languageId_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("United States English") << 1033 << true;
    QTest::newRow("British English") << 2057 << false;
    QTest::newRow("zero") << 0 << false;
}

void TestSpeechQueue::languageId()
{
    QFETCH(int, id);
    QFETCH(bool, accepted);
    QString error;
    QCOMPARE(m_character->setLanguageId(id, &error), accepted);
    // A refused id leaves the language unchanged, and the message names both the rejected id and
    // the one accepted.
    QCOMPARE(m_character->languageId(), 1033);
    if (!accepted)
        QVERIFY2(error.contains(QString::number(id)) && error.contains("1033"), qPrintable(error));
}

void TestSpeechQueue::showFailsWithoutAudioOutput()
{
    m_audio->setUnavailable(QStringLiteral("No audio output device"));
    QString error;
    QVERIFY(!m_character->show(true, &error));
    QCOMPARE(error, QStringLiteral("No audio output device"));
    // When the audio output is unavailable, show() passes on its message as given and does not
    // touch the figure.
    QCOMPARE(m_figure->takeLog(), QStringList{});
    QCOMPARE(m_character->pendingRequests(), 0);
}

void TestSpeechQueue::audioFailureIsReportedAndDropsQueue()
{
    QSignalSpy failed(m_character.get(), &SpeakingCharacter::failed);
    m_character->speak(QStringLiteral("Cut"));
    m_character->speak(QStringLiteral("Dropped"));
    m_synthesis->deliverWaiting();
    m_audio->fail(QStringLiteral("the sound server went away"));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("the sound server went away"));
    // The pending lines are dropped, and the queue reports idle once.
    QCOMPARE(m_character->pendingRequests(), 0);
    QCOMPARE(m_idle->count(), 1);
}

QTEST_MAIN(TestSpeechQueue)
#include "tst_speechqueue.moc"
