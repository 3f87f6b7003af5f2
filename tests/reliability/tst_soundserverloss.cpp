// SPDX-License-Identifier: GPL-3.0-or-later
#include "agent.h"
#include "gameprogram.h"
#include "privatesoundserver.h"
#include "programfolder.h"
#include "speakingcharacter.h"

#include <QLineEdit>
#include <QTest>

namespace {

// Long enough for a sanitized build on a busy machine; a hang is what it catches.
constexpr int LimitMs = 90'000;

} // namespace

/** @brief The sound server going away while the character talks ends the program cleanly. */
class TestSoundServerLoss : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void programEndsWithAMessageAndStatusOne_data();
    void programEndsWithAMessageAndStatusOne();
    void midGameTheFailureIsReportedAndEverythingStops();
};

void TestSoundServerLoss::programEndsWithAMessageAndStatusOne_data()
{
    QTest::addColumn<bool>("freeze");
    QTest::newRow("server killed") << false;
    // The sink then reports no error at all: only watching playback make progress tells.
    QTest::newRow("server frozen") << true;
}

void TestSoundServerLoss::programEndsWithAMessageAndStatusOne()
{
    QFETCH(bool, freeze);
    PrivateSoundServer server;
    const QString failure = server.start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    ProgramFolder folder;
    const QString missing = folder.populate();
    QVERIFY2(missing.isEmpty(), qPrintable(missing));

    QProcess program;
    folder.prepare(program, false, server.environment());
    program.start();
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    // The greeting is playing.
    QVERIFY2(QTest::qWaitFor([&] { return server.hasStream(); }, LimitMs),
             program.readAllStandardError().constData());
    if (freeze)
        server.freeze();
    else
        server.kill();

    const bool ended = program.waitForFinished(LimitMs);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(ended, qPrintable(QStringLiteral("still running; stderr:\n") + err));
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, qPrintable(err));
    QVERIFY2(!err.contains(QLatin1String("Sanitizer")) && !err.contains("runtime error"),
             qPrintable(err));
    QVERIFY2(program.exitCode() == 1, qPrintable(err));
    QVERIFY2(err.contains(QLatin1String("audio output")), qPrintable(err));
}

void TestSoundServerLoss::midGameTheFailureIsReportedAndEverythingStops()
{
    PrivateSoundServer server;
    const QString failure = server.start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Sound is reached through these only once the character is loaded, below.
    const QProcessEnvironment env = server.environment();
    for (const char *name : { "XDG_RUNTIME_DIR", "PULSE_SERVER" })
        qputenv(name, env.value(QString::fromLatin1(name)).toLocal8Bit());

    AgentControl agent;
    GameProgram program(agent);
    QVERIFY2(program.program.start(), qPrintable(program.reporter.messages.join('\n')));
    auto *character = qobject_cast<SpeakingCharacter *>(program.startup.character());
    QVERIFY(character);

    QTest::mouseClick(program.child(QStringLiteral("cmdBegin")), Qt::LeftButton);
    auto *answerBox = program.child<QLineEdit *>(QStringLiteral("Text1"));
    QTest::keyClicks(answerBox, program.text(QStringLiteral("Label2")));
    QTest::keyClick(answerBox, Qt::Key_Return);
    QCOMPARE(program.text(QStringLiteral("lblQ")), QStringLiteral("2"));
    QVERIFY(QTest::qWaitFor([&] { return server.hasStream(); }, LimitMs));
    server.kill();

    QTRY_VERIFY_WITH_TIMEOUT(program.startup.hasFailed(), LimitMs);
    QCOMPARE(program.reporter.messages.size(), 1);
    QVERIFY2(program.reporter.messages.first().contains(QLatin1String("audio output")),
             qPrintable(program.reporter.messages.first()));
    QVERIFY(!program.window.isVisible());
    QCOMPARE(program.exitStatus, Program::ExitFailure);
    QCOMPARE(character->pendingRequests(), 0);
    // The program is on its way out: a later click is no second failure to report.
    QTest::mouseClick(program.child(QStringLiteral("Command4")), Qt::LeftButton);
    QTest::qWait(100);
    QCOMPARE(program.reporter.messages.size(), 1);
}

QTEST_MAIN(TestSoundServerLoss)
#include "tst_soundserverloss.moc"
