// SPDX-License-Identifier: GPL-3.0-or-later
#include "fastcharacters.h"
#include "gameprogram.h"
#include "liveheap.h"
#include "speakingcharacter.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QWindow>

namespace {

// Falls back when the variable is unset or does not read as a whole number.
qint64 environmentNumber(const char *name, qint64 fallback)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok ? value : fallback;
}

// Below this many games the memory figures say nothing: the run only proves the harness.
constexpr int GamesWorthMeasuring = 200;
// Memory baselines are taken after this many games, or after the last game if the run is shorter.
constexpr int WarmUpGames = 20;

} // namespace

/** @brief Complete games one after another in one process: memory must not creep. */
class TestSoak : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void manyGamesKeepMemoryFlat();
    void aSoundFailureMidGameEndsItAsTheProgramDoes();

private:
    // Lets the character say everything queued; false if it does not finish. Wakes as soon as
    // synthesis delivers, rather than polling.
    bool drain(SpeakingCharacter *character)
    {
        // Gives the character up to 60 seconds; each pass sleeps in the event loop for at most 50
        // ms until an event arrives.
        const QDeadlineTimer deadline(60'000);
        while (character->pendingRequests() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return character->pendingRequests() == 0;
    }
};

void TestSoak::manyGamesKeepMemoryFlat()
{
    // The default of 3 games is below GamesWorthMeasuring, so a default run logs its figures but
    // gives no memory verdict.
    const int games = int(environmentNumber("TALVORO_SOAK_GAMES", 3));
    const qint64 allowedKb = environmentNumber("TALVORO_SOAK_ALLOWED_KB", 2048);
    FastCharacters characters;
    GameProgram program(characters);
    QVERIFY2(program.program.start(), qPrintable(program.reporter.messages.join('\n')));
    auto *character = qobject_cast<SpeakingCharacter *>(program.startup.character());
    QVERIFY(character);
    QVERIFY(drain(character)); // the greeting

    // A fixed seed makes every run play the same answers.
    QRandomGenerator random(1);
    auto *answerBox = program.child<QLineEdit *>(QStringLiteral("Text1"));
    QWidget *start = program.child(QStringLiteral("cmdBegin"));
    qint64 residentAfterWarmUp = 0;
    qint64 heapAfterWarmUp = 0;
    const qint64 consumedBefore = characters.audio()->consumed();
    for (int game = 1; game <= games; ++game) {
        QTest::mouseClick(start, Qt::LeftButton);
        for (int question = 1; question <= 10; ++question) {
            QVERIFY2(drain(character), qPrintable(QStringLiteral("game %1").arg(game)));
            // Mostly right, so that every verdict and its passwords come round.
            const QString answer = random.bounded(4) ? program.text("Label2") : QStringLiteral("1");
            QTest::keyClicks(answerBox, answer);
            QTest::keyClick(answerBox, Qt::Key_Return);
        }
        QVERIFY(drain(character));
        QCOMPARE(program.text("lblplay"), QStringLiteral("off"));
        QVERIFY2(!program.startup.hasFailed(), qPrintable(program.reporter.messages.join('\n')));
        // The game equal to the smaller of WarmUpGames and games sets both baselines, so short
        // runs still have one.
        if (game == qMin(WarmUpGames, games)) {
            residentAfterWarmUp = LiveHeap::residentKb();
            heapAfterWarmUp = LiveHeap::bytes();
        }
        if (game % 100 == 0)
            qInfo("game %d: resident %lld kB, live heap %lld kB", game, LiveHeap::residentKb(),
                  LiveHeap::bytes() / 1024);
    }
    // The sound was really made and taken in: some seconds of it per game.
    QVERIFY(characters.audio()->consumed() - consumedBefore > qint64(games) * 32'000);

    // Resident growth is already in kB; the heap is converted from bytes, and only the resident
    // growth is held to the allowance.
    const qint64 residentGrowth = LiveHeap::residentKb() - residentAfterWarmUp;
    const qint64 heapGrowth = (LiveHeap::bytes() - heapAfterWarmUp) / 1024;
    qInfo("%d games: resident memory grew by %lld kB, live heap by %lld kB after %d games of "
          "warm-up",
          games, residentGrowth, heapGrowth, qMin(WarmUpGames, games));
    if (games < GamesWorthMeasuring)
        return;
    QVERIFY2(residentGrowth <= allowedKb,
             qPrintable(QStringLiteral("resident memory grew by %1 kB").arg(residentGrowth)));
}

void TestSoak::aSoundFailureMidGameEndsItAsTheProgramDoes()
{
    FastCharacters characters;
    GameProgram program(characters);
    QVERIFY2(program.program.start(), qPrintable(program.reporter.messages.join('\n')));
    auto *character = qobject_cast<SpeakingCharacter *>(program.startup.character());
    QVERIFY(character);
    QVERIFY(drain(character));
    QTest::mouseClick(program.child(QStringLiteral("cmdBegin")), Qt::LeftButton);

    const QString message = QStringLiteral("The audio output stopped: the sound server went away");
    // The failure is raised directly on the audio output, without a real sound server; QTRY then
    // waits until the program has recorded its failed exit.
    Q_EMIT characters.audio()->failed(message);
    QTRY_COMPARE(program.exitStatus, Program::ExitFailure);
    QCOMPARE(program.reporter.messages, QStringList{ message });
    QVERIFY(!program.window.isVisible());
    QVERIFY(!character->window()->isVisible());
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
