// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill.h"
#include "randomsource.h"
#include "recordingprompter.h"
#include "recordingspeaker.h"
#include "scriptedrandom.h"
#include "statetext.h"

#include <QHash>
#include <QMetaEnum>
#include <QTest>

#include <memory>

using Label = Drill::Label;

/** @brief A drill wired to fakes, its signals, speech and messages written into one journal. */
struct Game
{
    // SelectLevelOne makes the constructor select level 1 before the journal is wiped. None leaves
    // the drill exactly as built, with selectedLevel still 0 as the initial-state test expects.
    enum class StartUp { SelectLevelOne, None };

    // The three fakes are declared before drill, so they exist when the drill takes references to
    // them. Every signal is turned into one text line in the journal, so a test can check the
    // order of signals, speech and messages in a single list.
    explicit Game(StartUp startUp = StartUp::SelectLevelOne)
        : drill(std::make_unique<Drill>(speaker, random, prompter))
    {
        // The raw pointer only names the sender for connect. The connections end when the drill is
        // destroyed, which the "close" case relies on.
        Drill *d = drill.get();
        const QMetaEnum labels = QMetaEnum::fromType<Label>();
        // labels is captured by value, so each text change is written under its enumerator name,
        // such as "lblQ=1".
        QObject::connect(d, &Drill::textChanged, [this, labels](Label label, const QString &text) {
            journal << QStringLiteral("%1=%2").arg(labels.valueToKey(int(label)), text);
        });
        // Cover numbers run from 1 to Drill::CoverCount. A hidden piece of cover 3 is written as
        // "cover3=hidden".
        QObject::connect(d, &Drill::coverVisibleChanged, [this](int cover, bool visible) {
            journal << QStringLiteral("cover%1=%2").arg(cover).arg(visible ? "shown" : "hidden");
        });
        QObject::connect(d, &Drill::optionEnabledChanged, [this](int level, bool enabled) {
            journal
                << QStringLiteral("Option%1=%2").arg(level).arg(enabled ? "enabled" : "disabled");
        });
        QObject::connect(d, &Drill::selectedLevelChanged, [this](int level) {
            journal << QStringLiteral("selected:%1").arg(level);
        });
        QObject::connect(d, &Drill::answerChanged, [this](const QString &text) {
            journal << QStringLiteral("answer=") + text;
        });
        QObject::connect(d, &Drill::passwordChanged, [this](const QString &text) {
            journal << QStringLiteral("password=") + text;
        });
        // Both the on/off state and the interval are recorded, so a restart that switches the
        // timer off and on again shows as two entries.
        QObject::connect(d, &Drill::timerSwitched, [this](bool on, int interval) {
            journal << QStringLiteral("timer:%1,%2").arg(on ? "on" : "off").arg(interval);
        });
        QObject::connect(d, &Drill::pictureRequested, [this](const QString &file) {
            journal << QStringLiteral("picture:") + file;
        });
        QObject::connect(d, &Drill::focusRequested, [this](Drill::FocusTarget target) {
            journal << QStringLiteral("focus:%1")
                           .arg(QMetaEnum::fromType<Drill::FocusTarget>().valueToKey(int(target)));
        });
        // The selection emits "selected:1", the cover entries and "picture:f1.jpg". forget() then
        // drops them, so each test starts from an empty journal.
        if (startUp == StartUp::SelectLevelOne)
            drill->selectLevel(1);
        forget();
    }
    // Copying is deleted because the lambdas capture this; a copy would keep writing into the
    // original's journal.
    Game(const Game &) = delete;
    Game &operator=(const Game &) = delete;

    // The speaker is drained as well as the journal, so a later speaker.take() returns only what
    // the test itself caused.
    void forget()
    {
        journal.clear();
        speaker.take();
    }

    // Only the journal entries that start with prefix ("timer:", "cover").
    QStringList events(const QString &prefix) const
    {
        QStringList found;
        for (const QString &entry : journal) {
            if (entry.startsWith(prefix))
                found << entry;
        }
        return found;
    }

    // Return is the key the drill treats as submitting the answer box.
    void enter() { drill->answerKeyPressed(Qt::Key_Return); }
    void answerRight()
    {
        // Label2 holds the expected digits without the comma, e.g. "7352" while Label1 shows
        // "7,352", so copying it is always right.
        drill->setAnswer(drill->text(Label::Label2));
        enter();
    }
    void answerWrong()
    {
        // "x" can never equal a string of digits, so every call is a wrong answer.
        drill->setAnswer(QStringLiteral("x"));
        enter();
    }
    void unlockAll()
    {
        // Submitting "zep" enables options 2 to 6, as the passwords test shows. forget() then
        // drops the enable events and the cleared-password event.
        drill->setPassword(QStringLiteral("zep"));
        drill->submitPassword();
        forget();
    }
    // Earns each level as a player would: a perfect game on every level below it.
    void reachLevelByPerfectGames(int level)
    {
        for (int below = 1; below < level; ++below) {
            drill->selectLevel(below);
            drill->start();
            for (int question = 1; question <= 10; ++question)
                answerRight();
        }
        drill->selectLevel(level);
        forget();
    }

    // Everything the window mirrors, as one comparable list.
    QStringList state() const
    {
        QStringList s;
        const QMetaEnum labels = QMetaEnum::fromType<Label>();
        for (int i = 0; i < labels.keyCount(); ++i)
            s << QStringLiteral("%1=%2").arg(labels.key(i),
                                             drill->text(static_cast<Label>(labels.value(i))));
        QString covers, enabled;
        for (int cover = 1; cover <= Drill::CoverCount; ++cover)
            covers += drill->isCoverVisible(cover) ? u'1' : u'0';
        for (int level = 1; level <= Drill::LevelCount; ++level)
            enabled += drill->isOptionEnabled(level) ? u'1' : u'0';
        s << QStringLiteral("covers=") + covers << QStringLiteral("enabled=") + enabled
          << QStringLiteral("selected=%1").arg(drill->selectedLevel())
          << QStringLiteral("timer=%1,%2")
                 .arg(drill->isTimerOn() ? "on" : "off")
                 .arg(drill->timerInterval())
          << QStringLiteral("answer=") + drill->answer()
          << QStringLiteral("password=") + drill->password()
          << QStringLiteral("picture=") + drill->pictureFile();
        return s;
    }

    // Declared first, because the speaker and the prompter are built with its address and write
    // their calls into it.
    QStringList journal;
    RecordingSpeaker speaker{ &journal };
    ScriptedRandom random;
    RecordingPrompter prompter{ &journal };
    // Held by unique_ptr so the "close" case can destroy the drill while a message is open, and
    // the test can then check it is gone.
    std::unique_ptr<Drill> drill;
};

// The prefix includes '=', so "lbl1" matches only "lbl1=…" and not "lblcheck". The list is taken
// by value and returned, so calls can be chained without touching the caller's list.
static QStringList with(QStringList state, const QString &key, const QString &value)
{
    const QString prefix = key + QLatin1Char('=');
    for (QString &entry : state) {
        if (entry.startsWith(prefix))
            entry = prefix + value;
    }
    return state;
}

// These are the entries, in cover order, that the drill emits when every piece comes back after
// all were hidden.
static QStringList coversShown()
{
    QStringList shown;
    for (int cover = 1; cover <= Drill::CoverCount; ++cover)
        shown << QStringLiteral("cover%1=shown").arg(cover);
    return shown;
}

// Speech reaches the journal with this prefix, so expected lists can be built from plain
// sentences.
static QString speak(const QString &text)
{
    return QStringLiteral("speak:") + text;
}

class TestDrill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialStateIsTheWindowsDesign();
    void numbersReadBackAsSixteenBitValues_data();
    void numbersReadBackAsSixteenBitValues();

    void startFromRestAsksTheFirstQuestion();
    void leadingGroupFollowsTheLevel_data();
    void leadingGroupFollowsTheLevel();
    void levelOneLeadsWithFiveTwiceAsOftenAndNeverWithZero();
    void answerIsJudgedByItsExactText_data();
    void answerIsJudgedByItsExactText();
    void enterWithoutAGameOnlyAsksForStart_data();
    void enterWithoutAGameOnlyAsksForStart();
    void timeUpClosesTheQuestionButNotTheGame();
    void timeUpOnTheTenthQuestionDoesNotEndTheGame();
    void answerTimerIntervalFollowsTheGame();
    void startDuringAGameBeginsAfreshAndKeepsTheAnswerBox();
    void timerLeftRunningIntoAnUntimedLevelStillRunsOut();
    void answerIsJudgedByTheOptionOnAtEnter_data();
    void answerIsJudgedByTheOptionOnAtEnter();
    void levelChangeMidGameCoversThePictureAndKeepsTheGame();
    void eachPointUncoversOnlyItsOwnPiece();

    void verdictByScoreAndLevel_data();
    void verdictByScoreAndLevel();

    void levelSelection_data();
    void levelSelection();
    void passwords_data();
    void passwords();
    void prizePictureStaysUntilALevelIsChosen();
    void revealAllKeepsTheGame();
    void playerActsWhileTheMessageIsOpen_data();
    void playerActsWhileTheMessageIsOpen();
};

// Built with StartUp::None, so nothing is selected yet (selected=0) and the timer interval still
// holds 6500. The second check keeps Drill::initialText in step with what a fresh drill actually
// shows.
void TestDrill::initialStateIsTheWindowsDesign()
{
    Game g(Game::StartUp::None);
    const QStringList expected = {
        "lblplay=off",    "lblQ=0",        "lblscore=0",     "lbllevel=1",
        "lblcheck=0",     "lbl1=1",        "lbl2=2",         "lbl3=3",
        "lbl4=4",         "Label1=Label1", "Label2=Label2",  "covers=1111111111",
        "enabled=100000", "selected=0",    "timer=off,6500", "answer=",
        "password=",      "picture=",
    };
    QCOMPARE(g.state(), expected);
    const QMetaEnum labels = QMetaEnum::fromType<Label>();
    for (int i = 0; i < labels.keyCount(); ++i) {
        const auto label = static_cast<Label>(labels.value(i));
        QCOMPARE(Drill::initialText(label), g.drill->text(label));
    }
}

// toNumber rounds halves away from zero (2.5 to 3, -2.5 to -3) and clamps to the 16-bit range
// -32768..32767. Text that is not a finite number gives 0, which is why "1e300" clamps to 32767
// while "inf" gives 0.
void TestDrill::numbersReadBackAsSixteenBitValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "7" << 7;
    QTest::newRow("two digits") << "10" << 10;
    QTest::newRow("half rounds away from zero") << "2.5" << 3;
    QTest::newRow("negative half") << "-2.5" << -3;
    QTest::newRow("above 16 bits") << "99999" << 32767;
    QTest::newRow("below 16 bits") << "-99999" << -32768;
    QTest::newRow("huge exponent") << "1e300" << 32767;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("word") << "off" << 0;
    QTest::newRow("not a number") << "nan" << 0;
    QTest::newRow("infinity") << "inf" << 0;
}

void TestDrill::numbersReadBackAsSixteenBitValues()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(StateText::toNumber(text), value);
}

void TestDrill::startFromRestAsksTheFirstQuestion()
{
    // Game selects level 1, so this is an untimed first question.
    Game g;
    // Scripts one lead draw and three digit draws that make level 1 ask "7,352". drawCount
    // confirms the start used exactly those four.
    g.random.pushQuestion(1, 7, 352);
    const QStringList before = g.state();

    g.drill->start();

    QCOMPARE(g.speaker.take(),
             QStringList({ "stop", "speak:Start", "moveTo:0,700,empty", "speak:7,352" }));
    // One draw for the lead group plus one each for units, tens and hundreds.
    QCOMPARE(g.random.drawCount(), 4);
    QStringList expected = before;
    expected = with(expected, "lblplay", "on");
    expected = with(expected, "lblQ", "1");
    // lbl4 shows the lead group and lbl3, lbl2, lbl1 show hundreds, tens and units, so 352 appears
    // as 3, 5, 2.
    expected = with(expected, "lbl4", "7");
    expected = with(expected, "lbl3", "3");
    expected = with(expected, "lbl2", "5");
    expected = with(expected, "lbl1", "2");
    expected = with(expected, "Label1", "7,352");
    expected = with(expected, "Label2", "7352");
    // The first question's interval is set to 9500 even on an untimed level, but the timer stays
    // off and no timer signal is emitted.
    expected = with(expected, "timer", "off,9500");
    QCOMPARE(g.state(), expected);
    // The focus goes to the answer box after the move and before the number is asked.
    const int focus = g.journal.indexOf("focus:Text1");
    QVERIFY(focus > g.journal.indexOf("moveTo:0,700,empty"));
    QVERIFY(focus < g.journal.indexOf("speak:7,352"));
    QVERIFY(g.events("timer:").isEmpty());
}

// Each row gives the raw draw for the lead group; the digits that follow are always 352. On level
// 2 a draw of 0.075 gives 7 and 0.999 gives 99. A drawn 0 becomes 5 on levels 1 and 4 but stays 0
// on the other levels. Draws outside [0,1) are treated as the nearest end: 1.0 on level 3 gives
// 999, and -0.5 on level 1 gives 5.
void TestDrill::leadingGroupFollowsTheLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<double>("leadDraw");
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<QString>("expected");
    QTest::newRow("level 1 turns a drawn 0 into 5") << 1 << 0.0 << "5,352"
                                                    << "5352";
    QTest::newRow("level 4 turns a drawn 0 into 5") << 4 << 0.09 << "5,352"
                                                    << "5352";
    QTest::newRow("level 1 top digit") << 1 << 0.99 << "9,352"
                                       << "9352";
    QTest::newRow("level 2 keeps a leading 0") << 2 << 0.0 << "0,352"
                                               << "0352";
    QTest::newRow("level 5 keeps a leading 0") << 5 << 0.005 << "0,352"
                                               << "0352";
    QTest::newRow("level 2 single digit") << 2 << 0.075 << "7,352"
                                          << "7352";
    QTest::newRow("level 2 top") << 2 << 0.999 << "99,352"
                                 << "99352";
    QTest::newRow("level 3 keeps a leading 0") << 3 << 0.0 << "0,352"
                                               << "0352";
    QTest::newRow("level 6 two digits") << 6 << 0.0425 << "42,352"
                                        << "42352";
    QTest::newRow("level 3 top") << 3 << 0.9999 << "999,352"
                                 << "999352";
    QTest::newRow("source breaks its range upwards") << 3 << 1.0 << "999,352"
                                                     << "999352";
    QTest::newRow("source breaks its range downwards") << 1 << -0.5 << "5,352"
                                                       << "5352";
}

void TestDrill::leadingGroupFollowsTheLevel()
{
    QFETCH(int, level);
    QFETCH(double, leadDraw);
    QFETCH(QString, spoken);
    QFETCH(QString, expected);
    Game g;
    // Unlocking first lets every level from 1 to 6 be selected.
    g.unlockAll();
    g.drill->selectLevel(level);
    // Pushed raw, unlike pushQuestion, so the lead-group mapping itself is what gets tested.
    g.random.push(leadDraw);
    g.random.push(0.25); // units
    g.random.push(0.55); // tens
    g.random.push(0.35); // hundreds

    g.drill->start();

    QCOMPARE(g.drill->text(Label::Label1), spoken);
    QCOMPARE(g.drill->text(Label::Label2), expected);
    // The number is spoken in the comma form that Label1 shows.
    QCOMPARE(g.speaker.calls().last(), speak(spoken));
}

// Uses the real clock-seeded source with a fixed seed, so the run is repeatable. 2000 games of ten
// questions give 20000 lead digits. Digit 5 should lead about 4000 times and every other digit
// about 2000 times, each within 10%; for 5 that means strictly between 3600 and 4400. 0 must never
// appear.
void TestDrill::levelOneLeadsWithFiveTwiceAsOftenAndNeverWithZero()
{
    RecordingSpeaker speaker;
    RecordingPrompter prompter;
    ClockSeededRandom random;
    random.seed(20261213);
    Drill drill(speaker, random, prompter);
    drill.selectLevel(1);

    const int games = 2000;
    QHash<QString, int> leads;
    // start() asks the first question, so only nine further askQuestion calls are made. Taking the
    // speech each game stops the recording from growing.
    for (int game = 0; game < games; ++game) {
        drill.start();
        for (int question = 1; question <= 10; ++question) {
            ++leads[drill.text(Label::lbl4)];
            if (question < 10)
                drill.askQuestion();
        }
        speaker.take();
    }

    QStringList digits = leads.keys();
    digits.sort();
    QCOMPARE(digits, QStringList({ "1", "2", "3", "4", "5", "6", "7", "8", "9" }));
    const int questions = games * 10;
    for (const QString &digit : digits) {
        const double expected = (digit == "5" ? 0.2 : 0.1) * questions;
        QVERIFY2(qAbs(leads[digit] - expected) < 0.1 * expected,
                 qPrintable(QStringLiteral("%1 led %2 of %3 numbers")
                                .arg(digit)
                                .arg(leads[digit])
                                .arg(questions)));
    }
}

// The answer must match the expected digits exactly: a trailing space, an extra leading zero or
// the comma form all miss. Untimed levels 1 to 3 say "Incorrect" for a miss, while timed levels 4
// to 6 say "No score", also for a right answer given after time is up.
void TestDrill::answerIsJudgedByItsExactText_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("typed"); // %1 stands for the expected answer, 7352
    QTest::addColumn<bool>("timeUp");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("scores");
    QTest::newRow("level 1, right") << 1 << "%1" << false << "Correct" << true;
    QTest::newRow("level 1, wrong") << 1 << "7353" << false << "Incorrect" << false;
    QTest::newRow("level 1, empty") << 1 << "" << false << "Incorrect" << false;
    QTest::newRow("level 1, trailing space") << 1 << "%1 " << false << "Incorrect" << false;
    QTest::newRow("level 1, extra leading zero") << 1 << "0%1" << false << "Incorrect" << false;
    QTest::newRow("level 1, typed as spoken") << 1 << "7,352" << false << "Incorrect" << false;
    QTest::newRow("level 2, right") << 2 << "%1" << false << "Correct" << true;
    QTest::newRow("level 3, digits swapped") << 3 << "7325" << false << "Incorrect" << false;
    QTest::newRow("level 4, right in time") << 4 << "%1" << false << "Correct" << true;
    QTest::newRow("level 4, wrong in time") << 4 << "7353" << false << "No score" << false;
    QTest::newRow("level 5, right after time up") << 5 << "%1" << true << "No score" << false;
    QTest::newRow("level 6, empty") << 6 << "" << false << "No score" << false;
    QTest::newRow("level 6, right in time") << 6 << "%1" << false << "Correct" << true;
}

void TestDrill::answerIsJudgedByItsExactText()
{
    QFETCH(int, level);
    QFETCH(QString, typed);
    QFETCH(bool, timeUp);
    QFETCH(QString, reply);
    QFETCH(bool, scores);
    // Levels 4 and up run the answer timer.
    const bool timed = level >= 4;
    Game g;
    g.unlockAll();
    g.drill->selectLevel(level);
    // The second question is the one asked once Enter has judged the first.
    g.random.pushQuestion(level, 7, 352);
    g.random.pushQuestion(level, 3, 141);
    g.drill->start();
    if (timeUp)
        g.drill->timerExpired();
    // replace changes typed in place, so the later isEmpty check sees the substituted text. Only
    // the "empty" rows stay empty.
    g.drill->setAnswer(typed.replace("%1", "7352"));
    g.forget();

    g.enter();

    QCOMPARE(g.speaker.take(), QStringList({ speak(reply), "speak:3,141" }));
    QCOMPARE(g.drill->text(Label::lblscore), scores ? "1" : "0");
    QCOMPARE(g.drill->isCoverVisible(1), !scores);
    QCOMPARE(g.drill->answer(), QString());
    // Clearing the box signals only when it held text, so an empty answer leaves no "answer="
    // entry.
    QCOMPARE(g.events("answer="), typed.isEmpty() ? QStringList() : QStringList("answer="));
    QCOMPARE(g.drill->text(Label::lblQ), "2");
    // After any answer, the following questions use the later-question allowance, 6500, instead of
    // the first question's 9500.
    QCOMPARE(g.drill->timerInterval(), Drill::LaterQuestionInterval);
    // On a timed level the timer is switched off and then on again, so the next question gets a
    // fresh countdown.
    QCOMPARE(g.events("timer:"),
             timed ? QStringList({ "timer:off,6500", "timer:on,6500" }) : QStringList());
    if (timed)
        QCOMPARE(g.drill->text(Label::lblcheck), "OK");
}

// Return and keypad Enter both count as submitting. Without a running game they only ask for a
// start; other keys are ignored whether or not a game is running.
void TestDrill::enterWithoutAGameOnlyAsksForStart_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("speech");
    const QStringList askForStart = { "speak:You have to click start to begin" };
    QTest::newRow("Return at rest") << "rest" << int(Qt::Key_Return) << askForStart;
    QTest::newRow("keypad Enter at rest") << "rest" << int(Qt::Key_Enter) << askForStart;
    QTest::newRow("Return after a game") << "ended" << int(Qt::Key_Return) << askForStart;
    QTest::newRow("digit at rest") << "rest" << int(Qt::Key_7) << QStringList();
    QTest::newRow("digit during a game") << "running" << int(Qt::Key_7) << QStringList();
    QTest::newRow("Escape during a game") << "running" << int(Qt::Key_Escape) << QStringList();
}

void TestDrill::enterWithoutAGameOnlyAsksForStart()
{
    QFETCH(QString, situation);
    QFETCH(int, key);
    QFETCH(QStringList, speech);
    Game g;
    // Running means one answer already given. Ended adds nine wrong answers so the game's ten
    // questions are used up.
    if (situation != "rest") {
        g.drill->start();
        g.answerRight();
    }
    if (situation == "ended") {
        for (int question = 2; question <= 10; ++question)
            g.answerWrong();
        QCOMPARE(g.drill->text(Label::lblplay), "off");
    }
    // A non-empty answer is put in the box so the check can show that even the box is left
    // untouched.
    g.drill->setAnswer("73");
    g.forget();
    const QStringList before = g.state();

    g.drill->answerKeyPressed(key);

    QCOMPARE(g.speaker.take(), speech);
    QCOMPARE(g.state(), before);
}

// On level 4 the first question starts the timer at 9500. Expiry switches it off, sets lblcheck to
// NO and speaks, in that order. A second expiry does nothing, and a right answer typed afterwards
// still scores nothing.
void TestDrill::timeUpClosesTheQuestionButNotTheGame()
{
    Game g;
    g.unlockAll();
    g.drill->selectLevel(4);
    g.random.pushQuestion(1, 7, 352);
    g.drill->start();
    QCOMPARE(g.events("timer:"), QStringList("timer:on,9500"));
    QCOMPARE(g.drill->text(Label::lblcheck), "OK");
    g.forget();
    const QStringList before = g.state();

    g.drill->timerExpired();

    QCOMPARE(g.journal, QStringList({ "timer:off,9500", "lblcheck=NO", "speak:time up" }));
    QCOMPARE(g.state(), with(with(before, "timer", "off,9500"), "lblcheck", "NO"));

    // A tick arriving after the countdown was switched off must not count twice.
    g.forget();
    g.drill->timerExpired();
    QCOMPARE(g.journal, QStringList());

    g.drill->setAnswer("7352");
    g.enter();
    QCOMPARE(g.speaker.take().first(), "speak:No score");
    QCOMPARE(g.drill->text(Label::lblscore), "0");
}

// Running out of time on the last question does not end the game. The late answer that follows
// ends it with "No score", so only the nine earlier points count.
void TestDrill::timeUpOnTheTenthQuestionDoesNotEndTheGame()
{
    Game g;
    g.unlockAll();
    g.drill->selectLevel(4);
    g.drill->start();
    for (int question = 1; question <= 9; ++question)
        g.answerRight();
    QCOMPARE(g.drill->text(Label::lblQ), "10");
    g.forget();

    g.drill->timerExpired();
    QCOMPARE(g.speaker.take(), QStringList("speak:time up"));
    QCOMPARE(g.drill->text(Label::lblplay), "on");
    QCOMPARE(g.drill->text(Label::lblQ), "10");

    g.answerRight();
    QCOMPARE(g.speaker.take().mid(0, 2),
             QStringList({ "speak:No score", "moveTo:300,50,omitted" }));
    QCOMPARE(g.drill->text(Label::lblplay), "off");
    QCOMPARE(g.drill->text(Label::lblscore), "9");
}

// timerEvents returns the timer entries since the last call and then clears the journal, so each
// check sees only its own step.
void TestDrill::answerTimerIntervalFollowsTheGame()
{
    Game g;
    g.unlockAll();
    g.drill->selectLevel(4);
    auto timerEvents = [&g] {
        const QStringList events = g.events("timer:");
        g.forget();
        return events;
    };

    g.drill->start();
    QCOMPARE(timerEvents(), QStringList("timer:on,9500"));
    // Restarted before any answer: the first question's allowance again, counted afresh.
    g.drill->start();
    QCOMPARE(timerEvents(), QStringList("timer:on,9500"));
    g.answerRight();
    QCOMPARE(timerEvents(), QStringList({ "timer:off,6500", "timer:on,6500" }));
    // Restarted after an answer: the interval that answer left, and never switched off.
    g.drill->start();
    QCOMPARE(timerEvents(), QStringList("timer:on,6500"));

    // Ten right answers finish the restarted game, which switches the timer off. The next start
    // then uses the first-question interval, 9500.
    for (int question = 1; question <= 10; ++question)
        g.answerRight();
    QVERIFY(!g.drill->isTimerOn());
    QCOMPARE(g.drill->text(Label::lblplay), "off");
    g.forget();
    g.drill->start();
    QCOMPARE(timerEvents(), QStringList("timer:on,9500"));
}

// Nine points are earned and then the game is restarted. The score, question counter and covers
// are reset, but the typed "12" stays in the box without any signal.
void TestDrill::startDuringAGameBeginsAfreshAndKeepsTheAnswerBox()
{
    Game g;
    g.drill->start();
    for (int question = 1; question <= 9; ++question)
        g.answerRight();
    g.drill->setAnswer("12");
    g.random.pushQuestion(1, 7, 352);
    g.forget();

    g.drill->start();

    QCOMPARE(g.speaker.take(),
             QStringList({ "stop", "speak:Start", "moveTo:0,700,empty", "speak:7,352" }));
    QCOMPARE(g.drill->text(Label::lblscore), "0");
    QCOMPARE(g.drill->text(Label::lblQ), "1");
    QCOMPARE(g.state().filter("covers="), QStringList("covers=1111111111"));
    QCOMPARE(g.drill->answer(), "12");
    QVERIFY(g.events("answer=").isEmpty());

    // The abandoned game gets no verdict: the new one asks ten questions of its own.
    for (int question = 1; question <= 9; ++question)
        g.answerWrong();
    QCOMPARE(g.drill->text(Label::lblplay), "on");
    QVERIFY(!g.speaker.calls().contains("moveTo:300,50,omitted"));
    // Only the tenth answer of the new game produces the verdict and sets lblplay back to off.
    g.answerWrong();
    QCOMPARE(g.drill->text(Label::lblplay), "off");
}

// A timer started on level 4 keeps running when level 1 is chosen. Its expiry still marks NO and
// speaks, but the answer is judged by level 1's untimed rules, so it scores. Because level 1 is
// untimed, no timer entries appear.
void TestDrill::timerLeftRunningIntoAnUntimedLevelStillRunsOut()
{
    Game g;
    g.unlockAll();
    g.drill->selectLevel(4);
    g.random.pushQuestion(1, 7, 352);
    g.drill->start();
    g.forget();

    g.drill->selectLevel(1);
    QVERIFY(g.drill->isTimerOn());
    QVERIFY(g.events("timer:").isEmpty());

    g.drill->timerExpired();
    QCOMPARE(g.speaker.take(), QStringList("speak:time up"));
    QCOMPARE(g.drill->text(Label::lblcheck), "NO");

    g.forget();
    g.drill->setAnswer("7352");
    g.enter();
    QCOMPARE(g.speaker.take().first(), "speak:Correct");
    QCOMPARE(g.drill->text(Label::lblscore), "1");
    QVERIFY(g.events("timer:").isEmpty());
}

// Enter judges by the level selected at that moment, not the one the question was asked on.
// nextNumber shows that the following question is also drawn for the new level.
void TestDrill::answerIsJudgedByTheOptionOnAtEnter_data()
{
    QTest::addColumn<int>("askedOn");
    QTest::addColumn<int>("judgedOn");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("nextNumber");
    QTest::newRow("untimed question, timed check") << 1 << 4 << true << "No score"
                                                   << "5,141";
    QTest::newRow("timed question, untimed check, wrong") << 4 << 1 << false << "Incorrect"
                                                          << "5,141";
    QTest::newRow("timed question, untimed check, right") << 4 << 1 << true << "Correct"
                                                          << "5,141";
    QTest::newRow("timed question, other timed check") << 4 << 5 << true << "Correct"
                                                       << "0,141";
    QTest::newRow("level 1 question, level 2 next") << 1 << 2 << true << "Correct"
                                                    << "0,141";
    QTest::newRow("level 6 question, level 3 next") << 6 << 3 << true << "Correct"
                                                    << "0,141";
}

void TestDrill::answerIsJudgedByTheOptionOnAtEnter()
{
    QFETCH(int, askedOn);
    QFETCH(int, judgedOn);
    QFETCH(bool, right);
    QFETCH(QString, reply);
    QFETCH(QString, nextNumber);
    Game g;
    g.unlockAll();
    g.drill->selectLevel(askedOn);
    g.random.pushQuestion(askedOn, 7, 352);
    // A drawn 0 tells the levels apart: 5 on levels 1 and 4, 0 on the others.
    g.random.pushQuestion(judgedOn, 0, 141);
    g.drill->start();
    g.drill->selectLevel(judgedOn);
    g.drill->setAnswer(right ? "7352" : "7353");
    g.forget();

    g.enter();

    QCOMPARE(g.speaker.take(), QStringList({ speak(reply), speak(nextNumber) }));
}

// After three points, covers 1 to 3 are hidden. Choosing level 2 shows those three again and swaps
// the picture, but the game, its score and its question counter carry on.
void TestDrill::levelChangeMidGameCoversThePictureAndKeepsTheGame()
{
    Game g;
    g.unlockAll();
    g.drill->start();
    for (int question = 1; question <= 3; ++question)
        g.answerRight();
    g.forget();

    g.drill->selectLevel(2);

    QCOMPARE(g.journal,
             QStringList({ "selected:2", "cover1=shown", "cover2=shown", "cover3=shown",
                           "lbllevel=2", "picture:f2.jpg" }));
    QCOMPARE(g.drill->text(Label::lblplay), "on");
    QCOMPARE(g.drill->text(Label::lblQ), "4");
    QCOMPARE(g.drill->text(Label::lblscore), "3");

    g.answerRight();
    // The fourth point hides only cover 4, giving 1110111111.
    QCOMPARE(g.state().filter("covers="), QStringList("covers=1110111111"));
}

// A perfect game hides covers 1 to 10 in point order.
void TestDrill::eachPointUncoversOnlyItsOwnPiece()
{
    Game g;
    g.drill->start();
    g.forget();
    for (int question = 1; question <= 10; ++question)
        g.answerRight();
    QStringList inOrder;
    for (int cover = 1; cover <= Drill::CoverCount; ++cover)
        inOrder << QStringLiteral("cover%1=hidden").arg(cover);
    QCOMPARE(g.events("cover"), inOrder);

    // With every piece shown again before the tenth point, "10" must not be read as "1".
    g.drill->start();
    for (int question = 1; question <= 9; ++question)
        g.answerRight();
    g.drill->selectLevel(2);
    g.forget();
    g.answerRight();
    QCOMPARE(g.events("cover"), QStringList("cover10=hidden"));
}

// Builds 66 rows, one for each score from 0 to 10 on each level from 1 to 6. The spoken lines are
// the score's verdict lines followed by that score and level's announcement, if any. Only a
// perfect score below level 6 enables a level; for example score 10 on level 3 enables level 4.
void TestDrill::verdictByScoreAndLevel_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("enables");

    const QList<QStringList> linesByScore = {
        { "I think", "really poor", "Keep trying" },
        { "Your score is 1", "Quite bad!" },
        { "Your score is 2", "Ok Do it again" },
        { "Your score is 3", "You have to do more practice" },
        { "Your score is 4", "Poor man", "You Death!" },
        { "Your score is 5", "Ok not bad" },
        { "Your score is 6", "Keep up good working !" },
        { "Your score is 7", "You did it again !" },
        { "great really great", "Surprise me !" },
        { "9 is your score", "surprise surprise surprise !" },
        { "Your score is Perfect 10 !", "You are unbelievable !", "You can go to next level" },
    };
    const QList<QStringList> announcementByScoreAndLevel = {
        { "", "", "", "", "", "" },
        { "", "Password is garpu", "", "", "", "" },
        { "", "Password is tulvoni", "", "", "Password is garpu", "" },
        { "", "", "Password is moru", "", "Password is zep", "" },
        { "Password is tulvoni", "", "", "", "", "" },
        { "Password is dravo", "Password is tulvoni", "", "", "", "" },
        { "", "Password is moru", "", "password is dravo", "Password is zep", "" },
        { "Password is garpu", "", "", "", "password is dravo", "" },
        { "", "", "Password is dravo", "", "Password is moru", "" },
        { "Password is moru", "", "", "Password is dravo", "Password is zep", "" },
        { "", "", "", "", "", "" },
    };
    // Each row takes its verdict lines from linesByScore and its announcement from the score and
    // level table.
    for (int score = 0; score <= 10; ++score) {
        for (int level = 1; level <= 6; ++level) {
            QStringList lines;
            for (const QString &line : linesByScore[score])
                lines << speak(line);
            const QString announcement = announcementByScoreAndLevel[score][level - 1];
            if (!announcement.isEmpty())
                lines << speak(announcement);
            const int enables = score == 10 && level < 6 ? level + 1 : 0;
            QTest::addRow("score %d, level %d", score, level) << score << level << lines << enables;
        }
    }
}

void TestDrill::verdictByScoreAndLevel()
{
    QFETCH(int, score);
    QFETCH(int, level);
    QFETCH(QStringList, lines);
    QFETCH(int, enables);
    const bool timed = level >= 4;
    Game g;
    // Earns the level the way a player would, so the options for levels 1 to that level are
    // enabled before the game starts.
    g.reachLevelByPerfectGames(level);
    g.drill->start();
    // The first score answers are right and the rest are wrong, so nine answers cover scores 0 to
    // 9. The tenth answer decides whether 10 is reached.
    for (int question = 1; question <= 9; ++question) {
        if (question <= score)
            g.answerRight();
        else
            g.answerWrong();
    }
    g.drill->setAnswer(score == 10 ? g.drill->text(Label::Label2) : "x");
    // Taken after the tenth answer is typed, so the expected answer entry changes to empty only
    // because of Enter.
    const QStringList before = g.state();
    g.forget();

    g.enter();

    // The tenth answer is right only for score 10. A miss is "No score" on timed levels and
    // "Incorrect" otherwise.
    const QString judgement = score == 10 ? "Correct" : timed ? "No score" : "Incorrect";
    QCOMPARE(g.speaker.take(), QStringList({ speak(judgement), "moveTo:300,50,omitted" }) + lines);
    QCOMPARE(g.journal.last(), "focus:cmdBegin");

    QStringList after = before;
    after = with(after, "lblscore", QString::number(score));
    // The first score covers are hidden. For score 4 this gives 0000111111.
    after = with(after, "covers", QString(score, u'0') + QString(10 - score, u'1'));
    after = with(after, "lblQ", "0");
    after = with(after, "lblplay", "off");
    after = with(after, "answer", "");
    after = with(after, "timer", "off,6500");
    if (timed)
        after = with(after, "lblcheck", "NO");
    // Levels up to the current one were earned before the game. For score 10 on level 2 this
    // becomes 111000.
    QString enabled = QString(level, u'1') + QString(6 - level, u'0');
    if (enables)
        enabled[enables - 1] = u'1';
    after = with(after, "enabled", enabled);
    QCOMPARE(g.state(), after);
}

// Only a change to an enabled level from 1 to 6 has effects. Without the start-up selection,
// choosing level 1 emits no lbllevel entry because the label already reads "1". Choosing the level
// already selected, a level not yet earned, or a level out of range does nothing.
void TestDrill::levelSelection_data()
{
    QTest::addColumn<bool>("startUpDone");
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("effects");
    const QStringList none;
    QTest::newRow("start-up selects level 1")
        << false << 1 << QStringList("selected:1") + coversShown() + QStringList("picture:f1.jpg");
    QTest::newRow("another enabled level") << true << 3
                                           << QStringList("selected:3") + coversShown()
            + QStringList({ "lbllevel=3", "picture:f3.jpg" });
    QTest::newRow("the level already on") << true << 1 << none;
    QTest::newRow("a level not yet earned") << false << 2 << none;
    QTest::newRow("level 0") << true << 0 << none;
    QTest::newRow("level 7") << true << 7 << none;
    QTest::newRow("negative level") << true << -1 << none;
}

void TestDrill::levelSelection()
{
    QFETCH(bool, startUpDone);
    QFETCH(int, level);
    QFETCH(QStringList, effects);
    Game g(startUpDone ? Game::StartUp::SelectLevelOne : Game::StartUp::None);
    if (startUpDone)
        g.unlockAll();
    // Hiding every piece first makes the "cover shown" entries visible when a selection brings the
    // covers back.
    g.drill->revealAll();
    g.forget();
    const int selectedBefore = g.drill->selectedLevel();

    g.drill->selectLevel(level);

    QCOMPARE(g.journal, effects);
    // When nothing happens, the previous selection must survive too.
    QCOMPARE(g.drill->selectedLevel(), effects.isEmpty() ? selectedBefore : level);
}

// Passwords are compared exactly: case matters and spaces are not trimmed. "zep" enables only
// options that are still disabled, so it emits nothing once all are enabled. Each prize word opens
// a message and shows its picture, while any other text leaves f1.jpg.
void TestDrill::passwords_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("allEnabledBefore");
    QTest::addColumn<QStringList>("effects");
    QTest::addColumn<QString>("picture");
    const QStringList enablesAll = { "Option2=enabled", "Option3=enabled", "Option4=enabled",
                                     "Option5=enabled", "Option6=enabled" };
    auto prize = [](const QString &file) {
        return QStringList({ "message:Correct Password", "picture:" + file });
    };
    const QStringList none;
    QTest::newRow("zep") << "zep" << false << enablesAll << "f1.jpg";
    QTest::newRow("zep with every level enabled") << "zep" << true << none << "f1.jpg";
    QTest::newRow("moru") << "moru" << false << prize("p1.jpg") << "p1.jpg";
    QTest::newRow("dravo") << "dravo" << false << prize("p2.jpg") << "p2.jpg";
    QTest::newRow("tulvoni") << "tulvoni" << false << prize("p3.jpg") << "p3.jpg";
    QTest::newRow("garpu") << "garpu" << false << prize("p4.jpg") << "p4.jpg";
    QTest::newRow("capital first letter") << "Zep" << false << none << "f1.jpg";
    QTest::newRow("prize word in capitals") << "MORU" << false << none << "f1.jpg";
    QTest::newRow("space before") << " zep" << false << none << "f1.jpg";
    QTest::newRow("space after") << "moru " << false << none << "f1.jpg";
    QTest::newRow("empty") << "" << false << none << "f1.jpg";
}

void TestDrill::passwords()
{
    QFETCH(QString, password);
    QFETCH(bool, allEnabledBefore);
    QFETCH(QStringList, effects);
    QFETCH(QString, picture);
    Game g;
    if (allEnabledBefore)
        g.unlockAll();
    // A running game with all covers hidden shows that submitting a password brings the covers
    // back even mid-game.
    g.drill->start();
    g.drill->revealAll();
    g.drill->setPassword(password);
    g.forget();

    g.drill->submitPassword();

    // Speech stops first, the covers come back before any message, the box is emptied last.
    QStringList expected = QStringList("stop") + coversShown() + effects;
    // Clearing the password signals only when the box held text.
    if (!password.isEmpty())
        expected << "password=";
    QCOMPARE(g.journal, expected);
    QCOMPARE(g.drill->pictureFile(), picture);
    QCOMPARE(g.drill->password(), QString());
}

// The prize picture survives a full game, a restart and a point. Covers and score run as usual
// underneath it. Only choosing another level swaps the picture for that level's.
void TestDrill::prizePictureStaysUntilALevelIsChosen()
{
    Game g;
    g.unlockAll();
    g.drill->setPassword("moru");
    g.drill->submitPassword();
    QCOMPARE(g.drill->pictureFile(), "p1.jpg");
    // Submitting a prize word neither changes the selected level nor rewrites lbllevel.
    QCOMPARE(g.drill->selectedLevel(), 1);
    QCOMPARE(g.drill->text(Label::lbllevel), "1");
    g.forget();

    g.drill->start();
    for (int question = 1; question <= 10; ++question) {
        if (question <= 3)
            g.answerRight();
        else
            g.answerWrong();
    }
    g.drill->start();
    g.answerRight();

    QVERIFY(g.events("picture:").isEmpty());
    QCOMPARE(g.drill->pictureFile(), "p1.jpg");
    QCOMPARE(g.state().filter("covers="), QStringList("covers=0111111111"));

    g.drill->selectLevel(2);
    QCOMPARE(g.drill->pictureFile(), "f2.jpg");
}

// revealAll hides only the covers still showing (3 to 10 after two points) and changes nothing
// else. Later points find their pieces already hidden and emit no cover entry, while score and
// counter keep counting.
void TestDrill::revealAllKeepsTheGame()
{
    Game g;
    g.drill->start();
    g.answerRight();
    g.answerRight();
    g.forget();
    const QStringList before = g.state();

    g.drill->revealAll();

    QStringList hidden;
    for (int cover = 3; cover <= Drill::CoverCount; ++cover)
        hidden << QStringLiteral("cover%1=hidden").arg(cover);
    QCOMPARE(g.journal, hidden);
    QCOMPARE(g.state(), with(before, "covers", "0000000000"));

    g.forget();
    g.answerRight();
    QVERIFY(g.events("cover").isEmpty());
    QCOMPARE(g.drill->text(Label::lblscore), "3");
    QCOMPARE(g.drill->text(Label::lblQ), "4");
}

// Each row does one thing from inside the message box opened by a correct prize password, so the
// drill has to cope with being re-entered mid-call.
void TestDrill::playerActsWhileTheMessageIsOpen_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("starts a game") << "start";
    QTest::newRow("chooses another level") << "level";
    QTest::newRow("submits another prize password") << "password";
    QTest::newRow("lets the answer timer run out") << "timeUp";
    QTest::newRow("closes the window") << "close";
}

void TestDrill::playerActsWhileTheMessageIsOpen()
{
    QFETCH(QString, action);
    Game g;
    g.unlockAll();
    g.drill->selectLevel(4);
    g.drill->start();
    g.drill->setPassword("moru");
    // The hook runs while the next message is open, between the message entry and the code that
    // follows it.
    g.prompter.whileNextMessageIsOpen([&g, action] {
        if (action == "start") {
            g.drill->start();
        } else if (action == "level") {
            g.drill->selectLevel(2);
        } else if (action == "password") {
            g.drill->setPassword("dravo");
            g.drill->submitPassword();
        } else if (action == "timeUp") {
            g.drill->timerExpired();
        } else if (action == "close") {
            // Destroys the drill from inside its own submitPassword call.
            g.drill.reset();
        }
    });
    g.forget();

    g.drill->submitPassword();

    // Once the drill is gone, nothing after the message may run: no picture and no cleared
    // password.
    if (action == "close") {
        QVERIFY(!g.drill);
        QCOMPARE(g.journal, QStringList({ "stop", "message:Correct Password" }));
        return;
    }
    // The box closes last, so its prize is what the picture box ends up showing.
    QCOMPARE(g.events("picture:").last(), "picture:p1.jpg");
    QCOMPARE(g.drill->pictureFile(), "p1.jpg");
    QCOMPARE(g.drill->password(), QString());
    QCOMPARE(g.state().filter("covers="), QStringList("covers=1111111111"));
    if (action == "level")
        QCOMPARE(g.drill->text(Label::lbllevel), "2");
    if (action == "password")
        QCOMPARE(g.prompter.messages().size(), 2);
    if (action == "timeUp")
        QCOMPARE(g.drill->text(Label::lblcheck), "NO");
    if (action == "start")
        QCOMPARE(g.drill->text(Label::lblplay), "on");
}

// Runs the tests with a core application only, since the drill needs no widgets. The moc include
// is needed because TestDrill is declared with Q_OBJECT in this file.
QTEST_GUILESS_MAIN(TestDrill)
#include "tst_drill.moc"
