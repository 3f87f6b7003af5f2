// SPDX-License-Identifier: GPL-3.0-or-later
#include "agent.h"
#include "gameprogram.h"
#include "liveheap.h"
#include "speakingcharacter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace {

// Falls back when the variable is unset or does not read as a whole number.
qint64 environmentNumber(const char *name, qint64 fallback)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok ? value : fallback;
}

// Case, leading-space and empty variants sit beside the plain words, so near misses are tried as
// often as the words themselves.
const QStringList Passwords = { "zep", "moru", "dravo", "tulvoni", "garpu", "Zep", " zep", "" };

} // namespace

/**
 * @brief Random events against the real window and character; after each, the state is sound.
 *
 * Keeps its own account of what the player did (answers given since Start, which cover pieces
 * the score has taken away since they were last all shown) and holds the window to it.
 */
class Monkey
{
public:
    // Random clicks may land on any widget visible in the window, except Command2 and Qt's own
    // internal children whose names start with qt_; the covers are found by the names cover1,
    // cover2 and so on.
    Monkey(GameProgram &program, quint64 seed)
        : m_program(program)
        , m_random(seed)
    {
        for (QWidget *widget : program.window.findChildren<QWidget *>()) {
            if (widget->isVisibleTo(&program.window) && widget->objectName() != "Command2"
                && !widget->objectName().startsWith(QLatin1String("qt_")))
                m_clickable << widget;
        }
        for (int i = 0; i < Drill::CoverCount; ++i)
            m_covers[std::size_t(i)] =
                program.child<QWidget *>(QStringLiteral("cover%1").arg(i + 1));
    }

    // Plays one random event and returns what it was.
    QString step()
    {
        // Roll 0 to 99 splits as: 22 right answers, 8 wrong ones, 7 Start clicks, 4 timer
        // expiries, 4 each for Command6 and Command4, 2 for Command5, 6 free text, 3 Command7, 7
        // option picks, 6 passwords, 3 reveals and 24 clicks on any collected widget.
        const int roll = m_random.bounded(100);
        if (roll < 22)
            return answer(true);
        if (roll < 30)
            return answer(false);
        if (roll < 37)
            return click(widget("cmdBegin"));
        if (roll < 41)
            return expireTimer();
        if (roll < 45)
            return click(widget("Command6"));
        if (roll < 49)
            return click(widget("Command4"));
        if (roll < 51)
            return click(widget("Command5"));
        if (roll < 57)
            return typeFreeText();
        if (roll < 60)
            return click(widget("Command7"));
        // The upper bound is exclusive, so this picks Option1 to Option6.
        if (roll < 67)
            return click(widget(QStringLiteral("Option%1").arg(m_random.bounded(1, 7))));
        if (roll < 73)
            return submitPassword();
        if (roll < 76)
            return revealAll();
        return click(m_clickable.at(m_random.bounded(m_clickable.size())));
    }

    // Empty while the state is sound; otherwise what is wrong.
    QString check() const
    {
        // Checks run in order and the first fault found is returned; a counter of "07" fails
        // because its number reads back as "7".
        if (m_program.startup.hasFailed())
            return QStringLiteral("the program failed: ") + m_program.reporter.messages.join('\n');
        const QString q = m_program.text("lblQ");
        const QString score = m_program.text("lblscore");
        const QString play = m_program.text("lblplay");
        bool ok = false;
        const int counter = q.toInt(&ok);
        if (!ok || counter < 0 || counter > 10 || QString::number(counter) != q)
            return QStringLiteral("lblQ reads \"%1\"").arg(q);
        const int points = score.toInt(&ok);
        if (!ok || points < 0 || QString::number(points) != score)
            return QStringLiteral("lblscore reads \"%1\"").arg(score);
        // A point needs an answer, so the score can never pass the answers counted since Start.
        if (points > m_answers)
            return QStringLiteral("score %1 after %2 answers").arg(points).arg(m_answers);
        if (play != QLatin1String("on") && play != QLatin1String("off"))
            return QStringLiteral("lblplay reads \"%1\"").arg(play);
        // lblplay must read on exactly when the counter is not zero.
        if ((play == QLatin1String("on")) != (counter != 0))
            return QStringLiteral("lblplay \"%1\" with lblQ \"%2\"").arg(play, q);
        for (int i = 0; i < Drill::CoverCount; ++i) {
            if (m_covers[std::size_t(i)]->isHidden() != m_hidden[std::size_t(i)])
                return QStringLiteral("cover%1 is %2")
                    .arg(i + 1)
                    .arg(m_hidden[std::size_t(i)] ? "shown" : "hidden");
        }
        return {};
    }

private:
    QWidget *widget(const QString &name) const { return m_program.child<QWidget *>(name); }

    QString selectedOption() const
    {
        for (QRadioButton *option : m_program.window.findChildren<QRadioButton *>()) {
            if (option->isChecked())
                return option->objectName();
        }
        return {};
    }

    // Runs an event and keeps the account of covers and answers.
    template<typename Event>
    void account(Event event, bool startsGame = false, bool showsCovers = false)
    {
        // Covers are shown again on Start, the password button or a change of level; a score that
        // changed to a value from 1 to CoverCount takes away that cover, e.g. going from 2 to 3
        // marks cover3 hidden.
        const QString level = selectedOption();
        const QString scoreBefore = m_program.text("lblscore");
        event();
        if (startsGame)
            m_answers = 0;
        if (showsCovers || selectedOption() != level)
            m_hidden.fill(false);
        const QString score = m_program.text("lblscore");
        const int points = score.toInt();
        if (score != scoreBefore && points >= 1 && points <= Drill::CoverCount)
            m_hidden[std::size_t(points - 1)] = true;
    }

    QString click(QWidget *target)
    {
        const QString name = target->objectName();
        const bool submit = name == QLatin1String("cmdSubmit");
        const bool start = name == QLatin1String("cmdBegin");
        // The box must be armed before the click, because a modal box blocks inside the click in
        // its own event loop, where the zero-delay timer then runs.
        if (submit)
            answerMessageBoxSoon();
        // Start and the password button both show every piece before anything else.
        account([target] { QTest::mouseClick(target, Qt::LeftButton); }, start, start || submit);
        return QStringLiteral("click %1")
            .arg(name.isEmpty() ? target->metaObject()->className() : name);
    }

    QString answer(bool right)
    {
        auto *box = m_program.child<QLineEdit *>(QStringLiteral("Text1"));
        QString typed;
        if (right) {
            typed = m_program.text("Label2");
        } else {
            static const QString keys = QStringLiteral("0123456789x ,.");
            // Zero to seven characters, so an empty answer is possible.
            for (int n = m_random.bounded(0, 8); n > 0; --n)
                typed += keys.at(m_random.bounded(keys.size()));
        }
        QTest::keyClicks(box, typed);
        // One time in ten the last character is erased and nothing is sent; the box is not
        // cleared, so the next typing adds to what remains.
        if (m_random.bounded(10) == 0) {
            QTest::keyClick(box, Qt::Key_Backspace);
            return QStringLiteral("type \"%1\" and erase").arg(typed);
        }
        // Counted before Enter and only during play, matching the score bound that check enforces.
        if (m_program.text("lblplay") == QLatin1String("on"))
            ++m_answers;
        // One time in four the keypad Enter is used instead of Return.
        const Qt::Key enter = m_random.bounded(4) == 0 ? Qt::Key_Enter : Qt::Key_Return;
        account([box, enter] { QTest::keyClick(box, enter); });
        box->clear();
        return QStringLiteral("answer \"%1\"").arg(typed);
    }

    QString expireTimer()
    {
        auto *timer = m_program.window.findChild<QTimer *>(QStringLiteral("Timer1"));
        const bool running = timer->isActive();
        // Emitting timeout directly works even when the timer is stopped, which is how stray
        // expiries are produced.
        account([timer] { QMetaObject::invokeMethod(timer, "timeout"); });
        return running ? QStringLiteral("timer runs out") : QStringLiteral("stray timer expiry");
    }

    QString typeFreeText()
    {
        auto *box = m_program.child<QPlainTextEdit *>(QStringLiteral("Text2"));
        // Keeps the text bounded over a long run; the count includes the document's final
        // paragraph separator.
        if (box->document()->characterCount() > 200)
            box->clear();
        static const QStringList bits = {
            "hello", " ", "7,352",         "0,352",          "1.5", "007", "...",
            "OK",    "?", "\u00e9t\u00e9", "12345678901234", "\t"
        };
        QString typed;
        for (int n = m_random.bounded(1, 5); n > 0; --n)
            typed += bits.at(m_random.bounded(bits.size()));
        // Key clicks carry ASCII only; other text arrives as typed by an input method.
        if (std::all_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.unicode() < 128; }))
            QTest::keyClicks(box, typed);
        else
            box->insertPlainText(typed);
        if (m_random.bounded(2) == 0) {
            account([box] { QTest::keyClick(box, Qt::Key_Return); });
            return QStringLiteral("read aloud \"%1\" with Enter").arg(typed);
        }
        return QStringLiteral("type \"%1\" into Text2").arg(typed);
    }

    QString submitPassword()
    {
        const QString password = Passwords.at(m_random.bounded(Passwords.size()));
        auto *box = m_program.child<QLineEdit *>(QStringLiteral("txtSubmit"));
        // Cleared first so the chosen password replaces earlier text rather than adding to it.
        box->clear();
        QTest::keyClicks(box, password);
        click(widget("cmdSubmit"));
        return QStringLiteral("password \"%1\"").arg(password);
    }

    QString revealAll()
    {
        QWidget *spot = widget(m_random.bounded(2) ? "Label4" : "lblshow");
        account([spot] { QTest::mouseDClick(spot, Qt::LeftButton); });
        // Set after account, so every cover counts as hidden whatever account concluded.
        m_hidden.fill(true);
        return QStringLiteral("double click %1").arg(spot->objectName());
    }

    // The prize message box runs its own event loop; the player answers it, by OK or Escape.
    void answerMessageBoxSoon()
    {
        const bool escape = m_random.bounded(2) == 0;
        QTimer::singleShot(0, [escape] {
            // If no message box is modal when the timer fires, nothing is done.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::Ok)->click();
        });
    }

    GameProgram &m_program;
    QRandomGenerator m_random;
    QList<QWidget *> m_clickable;
    // Looked up once at construction; check compares their visibility with the account.
    std::array<QWidget *, Drill::CoverCount> m_covers{};
    // The expected hidden state of each cover, kept by account, revealAll and Start.
    std::array<bool, Drill::CoverCount> m_hidden{};
    // Answers given during play since the last Start.
    int m_answers = 0;
};

/** @brief The real program under random play: it stays sound and its memory stays bounded. */
class TestMonkey : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The agent is made first and cleanup releases it last, since the program holds a
        // reference to it.
        m_agent = std::make_unique<AgentControl>();
        m_program = std::make_unique<GameProgram>(*m_agent);
        QVERIFY2(m_program->program.start(), qPrintable(m_program->reporter.messages.join('\n')));
        QVERIFY(QTest::qWaitForWindowExposed(&m_program->window));
    }
    void cleanup()
    {
        m_program.reset();
        m_agent.reset();
    }

    void randomPlayKeepsTheStateSound();
    void howToPlayManyTimesQueuesTextNotSound();

private:
    std::unique_ptr<AgentControl> m_agent;
    std::unique_ptr<GameProgram> m_program;
};

void TestMonkey::randomPlayKeepsTheStateSound()
{
    const qint64 events = environmentNumber("TALVORO_MONKEY_EVENTS", 3000);
    // Without a seed set, a 30-bit random one is drawn and printed, so a failing run can be
    // replayed exactly.
    const quint64 seed = quint64(
        environmentNumber("TALVORO_MONKEY_SEED", QRandomGenerator::global()->bounded(1 << 30)));
    // Printed past the test library, whose cap on messages the window's warnings soon reach.
    std::fprintf(stderr, "monkey: %lld events, seed %llu (TALVORO_MONKEY_SEED=%llu repeats them)\n",
                 events, seed, seed);

    Monkey monkey(*m_program, seed);
    QVERIFY2(monkey.check().isEmpty(), qPrintable(monkey.check()));
    QStringList recent;
    qint64 heapAtStart = 0;
    for (qint64 i = 0; i < events; ++i) {
        // Warm up first: fonts, the voice and the sound stream settle in their sizes.
        if (i == qMin<qint64>(200, events / 2)) {
            QTest::mouseClick(m_program->child("Command6"), Qt::LeftButton);
            QTest::qWait(50);
            heapAtStart = LiveHeap::bytes();
        }
        recent << monkey.step();
        // Only the last twelve events are kept for the failure message.
        if (recent.size() > 12)
            recent.removeFirst();
        // Let synthesis and playback move on now and then, as they do between a player's keys.
        if (i % 50 == 0)
            QTest::qWait(10);
        else
            QCoreApplication::processEvents();
        const QString fault = monkey.check();
        QVERIFY2(fault.isEmpty(),
                 qPrintable(QStringLiteral("event %1 (seed %2): %3\nlast events:\n  %4")
                                .arg(i)
                                .arg(seed)
                                .arg(fault, recent.join("\n  "))));
        if (i % 10000 == 9999)
            std::fprintf(stderr, "monkey: %lld events, live heap %lld kB\n", i + 1,
                         LiveHeap::bytes() / 1024);
    }
    QTest::mouseClick(m_program->child("Command6"), Qt::LeftButton);
    QTest::qWait(50);
    // The final measurement follows the same click and wait as the baseline, so both are taken in
    // the same state; the allowance is 32 MB.
    const qint64 growth = LiveHeap::bytes() - heapAtStart;
    std::fprintf(stderr, "monkey: live heap grew by %lld kB\n", growth / 1024);
    QVERIFY2(growth < 32 * 1024 * 1024,
             qPrintable(QStringLiteral("live heap grew by %1 kB").arg(growth / 1024)));
}

void TestMonkey::howToPlayManyTimesQueuesTextNotSound()
{
    auto *character = qobject_cast<SpeakingCharacter *>(m_program->startup.character());
    QVERIFY(character);
    QWidget *howToPlay = m_program->child("Command4");
    QTest::qWait(20);
    const qint64 before = LiveHeap::bytes();
    constexpr int Clicks = 3000;
    for (int i = 0; i < Clicks; ++i) {
        QTest::mouseClick(howToPlay, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QTest::qWait(50);
    // Nearly all of it still waits: speech takes real time.
    QVERIFY2(character->pendingRequests() > Clicks * 3,
             qPrintable(QString::number(character->pendingRequests())));
    // Four lines a click as sound would be some 12000 seconds: 380 MB. As text it is little.
    const qint64 growth = LiveHeap::bytes() - before;
    QVERIFY2(growth < 24 * 1024 * 1024,
             qPrintable(QStringLiteral("live heap grew by %1 kB").arg(growth / 1024)));
    QTest::mouseClick(m_program->child("Command6"), Qt::LeftButton);
    // The queue is empty immediately after the click, with no wait between.
    QCOMPARE(character->pendingRequests(), 0);
    QVERIFY(!m_program->startup.hasFailed());
}

QTEST_MAIN(TestMonkey)
#include "tst_monkey.moc"
