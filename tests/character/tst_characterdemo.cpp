// SPDX-License-Identifier: GPL-3.0-or-later
#include "agent.h"
#include "capturereader.h"
#include "characterfile.h"
#include "speechmatch.h"
#include "synthesiser.h"
#include "textnormaliser.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <cstdlib>

/**
 * @brief Zindrel as a player meets it: on the real display and sound server, it appears, says a
 * number, glides to a corner and is cut off mid-sentence.
 */
class TestCharacterDemo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void appearsSpeaksMovesAndIsStopped();

private:
    CaptureReader m_capture;
};

void TestCharacterDemo::initTestCase()
{
    const QByteArray dir = qgetenv("TALVORO_SESSION_DIR");
    QVERIFY2(!dir.isEmpty(), "runs only inside the test session");
    QVERIFY(setDefaultSink(QStringLiteral("capture")));
    QVERIFY(m_capture.start(dir + "/capture.fifo"));
}

void TestCharacterDemo::cleanupTestCase()
{
    setDefaultSink(QStringLiteral("quiet"));
    m_capture.stop();
}

void TestCharacterDemo::appearsSpeaksMovesAndIsStopped()
{
    AgentControl agent;
    agent.setSearchPath({ QCoreApplication::applicationDirPath() });
    QSignalSpy failed(&agent, &AgentControl::failed);
    QString error;
    QVERIFY2(agent.load(QStringLiteral("Zindrel"), QStringLiteral("Zindrel.acs"), &error),
             qPrintable(error));
    Character *zindrel = agent.character(QStringLiteral("Zindrel"));
    QVERIFY(zindrel);
    QSignalSpy idle(zindrel, &Character::idle);

    m_capture.take();
    QVERIFY2(zindrel->show(false, &error), qPrintable(error));
    QVERIFY2(zindrel->setLanguageId(1033, &error), qPrintable(error));
    zindrel->speak(QStringLiteral("7,352"));
    zindrel->moveTo(300, 50, MoveSpeed::omitted());
    zindrel->speak(QStringLiteral("Now I will tell you a long story about numbers, one that "
                                  "goes on and on, far longer than anyone would like to hear."));

    QWindow *window = zindrel->window();
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(window->isExposed(), 5000);

    // The move comes after the number, and the story after the move: once the window stands at
    // its target, the story is what plays.
    QTRY_COMPARE_WITH_TIMEOUT(window->position(), QPoint(300, 50), 15000);
    QByteArray heard;
    QTRY_VERIFY_WITH_TIMEOUT(loudMs(heard += m_capture.take()) > 3000, 15000);
    zindrel->stop();
    QTRY_COMPARE_WITH_TIMEOUT(idle.count(), 1, 2000);
    QTest::qWait(1500);
    const int afterStop = loudMs(m_capture.take());

    const std::optional<CharacterFile> file = CharacterFile::read(
        QCoreApplication::applicationDirPath() + QStringLiteral("/Zindrel.acs"), &error);
    QVERIFY2(file, qPrintable(error));
    const SpeechClip number =
        Synthesiser::synthesise(TextNormaliser::normalise(QStringLiteral("7,352")), file->voice());
    const double match = bestMatch(heard, number.pcm);
    QVERIFY2(match > 0.9, qPrintable(QStringLiteral("the number matched %1").arg(match)));
    // What the output still held when stopped may sound; not the seconds of story left.
    QVERIFY2(afterStop < 500, qPrintable(QStringLiteral("%1 ms heard after stop").arg(afterStop)));
    QVERIFY(window->isVisible());
    QCOMPARE(window->position(), QPoint(300, 50));
    QCOMPARE(failed.count(), 0);
}

QTEST_MAIN(TestCharacterDemo)
#include "tst_characterdemo.moc"
