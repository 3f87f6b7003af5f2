// SPDX-License-Identifier: GPL-3.0-or-later
#include "applicationdirectory.h"
#include "drill.h"
#include "fakecharacter.h"
#include "mainwindow.h"
#include "picturefixture.h"
#include "program.h"
#include "recordingprompter.h"
#include "recordingreporter.h"
#include "scriptedrandom.h"
#include "startup.h"
#include "words.h"

#include <QEventLoop>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

/** @brief The program on a fake character, with fake messages, and a folder of pictures. */
struct StartupRig
{
    // Writes the three pictures start-up reads into the temporary folder, points start-up at that
    // folder, and records level selections in the same journal as the character's requests, so one
    // list shows the order of everything.
    StartupRig()
    {
        // Each picture is 600 x 500, larger than the 517 x 445 picture area. This lets the tests
        // tell the background, kept at its own size, from a level picture, which is clipped to the
        // area.
        for (const char *file : { "back.jpg", "f1.jpg", "f2.jpg" })
            PictureFixture::writeJpeg(dir.filePath(file), QSize(600, 500), Qt::darkCyan);
        // Must be set before run(). The failure reasons and the window's applicationDirectory()
        // are checked against this folder's path.
        startup.setApplicationDirectory(dir.path());
        // The level's selection goes into the journal too, to be seen among the requests.
        QObject::connect(&drill, &Drill::selectedLevelChanged,
                         [this](int level) { journal << QStringLiteral("level:%1").arg(level); });
    }
    QString path(const char *file) const { return dir.filePath(QString::fromLatin1(file)); }
    // What start-up asks of the character, in order, up to and with the greeting.
    static QStringList greetingRequests()
    {
        // Expected requests, in order: load the file, look the character up, show it with false,
        // set language 1033, then one speak per greeting line. The failure rows count a prefix of
        // this list: 1 for a load fault, 2 for look-up, 3 for show, 4 for languageId.
        QStringList requests = { "load:Zindrel,Zindrel.acs", "character:Zindrel", "show:false",
                                 "languageId:1033" };
        for (const QString &line : Words::greeting())
            requests << QStringLiteral("speak:") + line;
        return requests;
    }

    QTemporaryDir dir;
    QStringList journal;
    // The fakes take the journal's address, so journal must be declared, and so constructed,
    // before them.
    FakeCharacterCollection characters{ &journal };
    ScriptedRandom random;
    RecordingPrompter prompter{ &journal };
    RecordingReporter reporter{ &journal };
    // Members are constructed in declaration order, so game must stay below the collaborators it
    // is built from, and the references below it must stay after it.
    Program game{ characters, random, reporter, &prompter };
    Drill &drill = game.drill();
    MainWindow &window = game.window();
    Startup &startup = game.startup();
};

class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void preparesEverythingBeforeTheWindowIsShown();
    void aFailingStepEndsStartUpWithItsReason_data();
    void aFailingStepEndsStartUpWithItsReason();
    void aLaterFailureEndsTheProgramWithStatusOne_data();
    void aLaterFailureEndsTheProgramWithStatusOne();
    void applicationDirectoryEndsInOneSeparator_data();
    void applicationDirectoryEndsInOneSeparator();
};

void TestStartup::preparesEverythingBeforeTheWindowIsShown()
{
    StartupRig program;
    // Must stay empty: run() prepares the window but nothing in it places or shows the window.
    QSignalSpy shown(&program.window, &MainWindow::placed);
    QVERIFY(program.startup.run());

    // The greeting is asked for before level 1 is selected, and nothing waits for the window.
    const QStringList requests = program.greetingRequests() << QStringLiteral("level:1");
    QCOMPARE(program.journal, requests);
    QCOMPARE(program.game.speaker().target(), &program.characters.fake());
    QVERIFY(shown.isEmpty());
    QVERIFY(program.window.findChild<QRadioButton *>(QStringLiteral("Option1"))->isChecked());
    QCOMPARE(program.window.findChild<QLabel *>(QStringLiteral("lbllevel"))->text(),
             QStringLiteral("1"));
    // The background keeps the file's 600 x 500, while the level picture is clipped to the 517 x
    // 445 area.
    QCOMPARE(program.window.background().size(), QSize(600, 500));
    QCOMPARE(program.window.picture().size(), QSize(517, 445));
    // The folder is given without a separator and comes back with exactly one.
    QCOMPARE(program.window.applicationDirectory(), program.dir.path() + QLatin1Char('/'));

    // The character keeps clear of the window wherever it appears.
    program.window.show();
    // The avoid rectangle is only compared once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&program.window));
    QVERIFY(program.characters.fake().avoidRect.intersects(program.window.frameGeometry()));
    program.window.move(120, 90);
    // QTRY_COMPARE polls, because the fake's avoid rectangle may follow the move only after events
    // are processed.
    QTRY_COMPARE(program.characters.fake().avoidRect, program.window.frameGeometry());
    // Where nothing is clear of the window, it keeps off what the player reads and clicks,
    // not off the picture.
    const auto centreOf = [&program](const char *name) {
        const QWidget *control = program.window.findChild<QWidget *>(QLatin1String(name));
        return control->mapToGlobal(control->rect().center());
    };
    const QRegion controls = program.characters.fake().avoidControls;
    QVERIFY(controls.contains(centreOf("lblscore")));
    QVERIFY(controls.contains(centreOf("Command4")));
    QVERIFY(!controls.contains(centreOf("Picture1")));
    QCOMPARE(program.window.focusWidget(), program.window.findChild<QWidget *>("Text1"));
    // The window up asks nothing more of the character: the greeting was asked for once.
    QCOMPARE(program.journal, requests);
}

void TestStartup::aFailingStepEndsStartUpWithItsReason_data()
{
    QTest::addColumn<QString>("fault");
    // The %1 is replaced with the rig's folder path once the rig exists.
    QTest::addColumn<QString>("reason"); // "%1" is the picture folder
    // In each row, the count is how many of greetingRequests() came before the fault stopped
    // start-up.
    QTest::addColumn<int>("requests");   // how many of the greeting's requests were made

    QTest::newRow("no character file") << "load"
                                       << "Zindrel.acs: no such file" << 1;
    QTest::newRow("character not found") << "look-up"
                                         << "Zindrel" << 2;
    QTest::newRow("no sound output") << "show"
                                     << "show" << 3;
    QTest::newRow("language refused") << "languageId"
                                      << "languageId" << 4;
    QTest::newRow("no back.jpg") << "remove back.jpg"
                                 << "%1/back.jpg: the file does not exist" << 12;
    QTest::newRow("empty back.jpg") << "empty back.jpg"
                                    << "%1/back.jpg: the file is empty" << 12;
    QTest::newRow("no f1.jpg") << "remove f1.jpg"
                               << "%1/f1.jpg: the file does not exist" << 12;
    QTest::newRow("truncated f1.jpg") << "truncate f1.jpg"
                                      << "%1/f1.jpg: the file is cut short" << 12;
}

void TestStartup::aFailingStepEndsStartUpWithItsReason()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QFETCH(int, requests);
    StartupRig program;
    reason.replace(QStringLiteral("%1"), program.dir.path());
    // Picture faults have two words, a verb and a file name. For one-word faults, words.value(1)
    // is empty and file is just the folder, which those branches never use.
    const QStringList words = fault.split(u' ');
    const QString file = program.dir.filePath(words.value(1));
    if (fault == QLatin1String("load"))
        program.characters.loadError = QStringLiteral("Zindrel.acs: no such file");
    else if (fault == QLatin1String("look-up"))
        program.characters.lookUpFails = true;
    else if (words[0] == QLatin1String("remove"))
        QVERIFY(QFile::remove(file));
    else if (words[0] == QLatin1String("empty"))
        QVERIFY(PictureFixture::write(file, {}));
    else if (words[0] == QLatin1String("truncate"))
        QVERIFY(PictureFixture::write(file, PictureFixture::read(file).chopped(200)));
    else
        program.characters.fake().failAt = fault;
    QSignalSpy shown(&program.window, &MainWindow::placed);

    // A failed start-up returns false, stays marked as failed, and reports exactly one message.
    QVERIFY(!program.startup.run());
    QVERIFY(program.startup.hasFailed());
    QCOMPARE(program.reporter.messages.size(), 1);
    QVERIFY2(program.reporter.messages[0].contains(reason),
             qPrintable(program.reporter.messages[0]));

    // The character, once loaded, is silenced and put away before the player reads why.
    QStringList expected = program.greetingRequests().mid(0, requests);
    // Level 1 is selected after the greeting, and its picture read before the background: a
    // level picture that cannot be read ends start-up with no background loaded.
    if (fault.endsWith(QLatin1String(".jpg")))
        expected << QStringLiteral("level:1");
    // From 3 requests on, the character was loaded and looked up, so it is expected to be stopped
    // and its window hidden before the report.
    if (requests >= 3) {
        expected << QStringLiteral("stop");
        QVERIFY(!program.characters.fake().window()->isVisible());
    }
    // The report is always the last entry, after any stop.
    expected << QStringLiteral("report:") + program.reporter.messages[0];
    QCOMPARE(program.journal, expected);
    QVERIFY(shown.isEmpty());
    QVERIFY(!program.window.isVisible());
    // Option1 is checked only in the picture rows, because level 1 is selected before any picture
    // is read.
    QCOMPARE(program.window.findChild<QRadioButton *>(QStringLiteral("Option1"))->isChecked(),
             fault.endsWith(QLatin1String(".jpg")));
    // No row loads a background: the picture faults stop at f1.jpg or at back.jpg itself.
    QVERIFY(program.window.background().isNull());
}

void TestStartup::aLaterFailureEndsTheProgramWithStatusOne_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("level picture") << "level picture";
    QTest::newRow("prize picture") << "prize picture";
    QTest::newRow("character") << "character";
}

void TestStartup::aLaterFailureEndsTheProgramWithStatusOne()
{
    QFETCH(QString, failure);
    StartupRig program;
    // Start-up must succeed first, so only a failure raised afterwards is under test.
    QVERIFY(program.startup.run());
    program.window.show();
    // Cleared so the final comparison sees only requests made after start-up.
    program.journal.clear();

    QEventLoop loop;
    // exitRequested carries the program's status, which becomes loop.exec()'s return value.
    connect(&program.game, &Program::exitRequested, &loop, &QEventLoop::exit);
    // A zero-delay timer runs the fault from inside loop.exec(), so the exit request has a loop to
    // end.
    QTimer::singleShot(0, &program.window, [&] {
        if (failure == QLatin1String("level picture")) {
            // f2.jpg is removed before the password and the choice of option 2, so any read of it
            // after this fails.
            QFile::remove(program.path("f2.jpg"));
            program.drill.setPassword(QStringLiteral("zep"));
            program.drill.submitPassword();
            program.window.selectOption(2);
        } else if (failure == QLatin1String("prize picture")) {
            // The rig writes only back.jpg, f1.jpg and f2.jpg, so this row depends on whatever
            // picture this password leads to.
            program.drill.setPassword(QStringLiteral("moru"));
            program.drill.submitPassword();
        } else {
            Q_EMIT program.characters.failed(QStringLiteral("The sound output went away."));
        }
    });
    // Only a guard against hanging the test run.
    QTimer::singleShot(10000, &loop, [&] { loop.exit(99); });
    QCOMPARE(loop.exec(), Program::ExitFailure);

    QCOMPARE(program.reporter.messages.size(), 1);
    // Only the last two entries are checked: stop, then the report.
    QCOMPARE(program.journal.mid(program.journal.size() - 2),
             QStringList({ QStringLiteral("stop"),
                           QStringLiteral("report:") + program.reporter.messages[0] }));
    QVERIFY(!program.window.isVisible());
    QVERIFY(!program.characters.fake().window()->isVisible());
    // Picture failures name the file, and so the folder. A character failure only carries the
    // character's own message.
    if (failure != QLatin1String("character"))
        QVERIFY(program.reporter.messages[0].contains(program.dir.path()));
}

void TestStartup::applicationDirectoryEndsInOneSeparator_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("expected");
    // A plain path gains one separator, a path that already ends in one keeps just that one, and
    // the root stays "/".
    QTest::newRow("plain") << "/opt/talvoro"
                           << "/opt/talvoro/";
    QTest::newRow("ends in a separator") << "/opt/talvoro/"
                                         << "/opt/talvoro/";
    QTest::newRow("root") << "/"
                          << "/";
}

void TestStartup::applicationDirectoryEndsInOneSeparator()
{
    QFETCH(QString, dir);
    QFETCH(QString, expected);
    QCOMPARE(applicationDirectory(dir), expected);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
