// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a player gets it: the real talvoro on the private display and sound server,
// driven with xdotool, looked at through screenshots and listened to at the capturing sink.
#include "capturereader.h"
#include "randomsource.h"
#include "speechmatch.h"
#include "spokennumber.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cmath>
#include <memory>
#include <optional>

namespace {

// Places in the main window, in pixels (the window is laid out in twips, 15 to a pixel).
const QPoint StartButton(584, 308);
const QPoint AnswerBox(622, 342);
const QPoint ExitButton(756, 520);
const QPoint HowToPlayButton(692, 28);
const QPoint PasswordBox(240, 528);
const QPoint SubmitButton(336, 528);
const QPoint PasswordLabel(200, 490); // its lowest rows lie under the password box
const QPoint RevealSpot(4, 571);      // the hidden spot in the bottom-left corner
const QPoint LevelFourOption(600, 164);

// The picture box's interior, inside its 2-pixel border; pictures are drawn from its corner.
const QRect PictureInterior(26, 18, 517, 445);
// The ten cover pieces, in the picture box's interior.
const QRect CoverPlaces[10] = {
    { 0, 0, 105, 65 },     { 416, 0, 105, 65 },   { 416, 360, 105, 169 }, { 0, 360, 105, 169 },
    { 416, 64, 121, 297 }, { 104, 0, 313, 65 },   { 0, 64, 105, 297 },    { 104, 360, 313, 153 },
    { 328, 64, 89, 297 },  { 104, 64, 225, 297 },
};

// A heard sound counts as the text's speech from this normalised correlation on (the same
// text scores 0.93 to 1.00: the voice adds a little noise of its own each time). A text that
// differs only in its last word (a number one digit away, another password) scores lower by
// 0.05 or more; the margin leaves room below that.
constexpr double HeardScore = 0.85;
constexpr double DecoyMargin = 0.03;
constexpr qsizetype OverlapBytes = 3200; // 100 ms of 16 kHz 16-bit sound

// The program's output, or nothing when it failed; a search that finds nothing is no failure.
std::optional<QString> run(const QString &program, const QStringList &args,
                           bool emptyIsFine = false)
{
    QProcess process;
    process.start(program, args);
    const bool finished = process.waitForFinished(10000);
    const int code = process.exitCode();
    if (!finished || process.exitStatus() != QProcess::NormalExit
        || (code != 0 && !(emptyIsFine && code == 1))) {
        process.kill();
        process.waitForFinished(1000);
        qWarning("%s %s failed: %s", qPrintable(program), qPrintable(args.join(u' ')),
                 process.readAllStandardError().constData());
        return std::nullopt;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

bool xdotool(const QStringList &args)
{
    return run(QStringLiteral("xdotool"), args).has_value();
}

QStringList visibleWindows(qint64 pid, const QString &namePattern)
{
    return run(QStringLiteral("xdotool"),
               { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(pid), QStringLiteral("--name"), namePattern },
               true)
        .value_or(QString())
        .split(u'\n', Qt::SkipEmptyParts);
}

QRect windowGeometry(const QString &window)
{
    QRect r;
    const QStringList lines =
        run(QStringLiteral("xdotool"),
            { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window })
            .value_or(QString())
            .split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const int value = line.section(u'=', 1).toInt();
        if (line.startsWith(QLatin1String("X=")))
            r.moveLeft(value);
        else if (line.startsWith(QLatin1String("Y=")))
            r.moveTop(value);
        else if (line.startsWith(QLatin1String("WIDTH=")))
            r.setWidth(value);
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            r.setHeight(value);
    }
    return r;
}

// One question as the program asks it: the spoken text and the digits to type.
struct Question
{
    QString spoken;
    QString answer;
};

// The numbers a game on the level asks after the given seed, drawn as the program draws them.
QList<Question> questionsForSeed(quint64 seed, int level, int count)
{
    ClockSeededRandom random;
    random.seed(seed);
    QList<Question> questions;
    for (int i = 0; i < count; ++i) {
        const SpokenNumber number = SpokenNumber::draw(random, level);
        questions.append({ number.spoken(), number.answer() });
    }
    return questions;
}

// The same text with its last digit one higher: "7,352" becomes "7,353".
QString lastDigitOneHigher(QString text)
{
    text.back() = QChar(u'0' + (text.back().digitValue() + 1) % 10);
    return text;
}

QImage loadPicture(const QString &name)
{
    QImage image(QCoreApplication::applicationDirPath() + u'/' + name);
    return image.convertToFormat(QImage::Format_RGB32);
}

bool pressEnter()
{
    return xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
}

bool isNearBlack(QRgb c)
{
    return qRed(c) < 24 && qGreen(c) < 24 && qBlue(c) < 24;
}

} // namespace

/** @brief Whole games and the controls around them, played on the real program. */
class TestEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void wholeGameOnLevelOne();
    void passwordsOpenLevelsAndPrizes();
    void timedAnswerAfterTimeUpScoresNothing();

private:
    void launch(quint64 seed);
    bool click(QPoint at, int repeat = 1);
    bool type(QPoint box, const QString &text);
    QImage screenshot(const QString &name);
    QByteArray reference(const QString &text);
    bool hear(const QStringList &texts, int timeoutMs, QString *why,
              const QHash<QString, QString> &decoys = {});
    QString coverProblems(const QImage &shot, int uncovered, const QImage &picture,
                          const QRect &hiddenByCharacter = {});
    void exitWhileSpeaking();

    QTemporaryDir m_work;
    CaptureReader m_capture;
    QByteArray m_heard;
    QHash<QString, QByteArray> m_references;
    std::unique_ptr<QProcess> m_program;
    QString m_window;
    QRect m_windowPlace;
    QStringList m_ownWindows; // the main window and the character's, once shown
};

void TestEndToEnd::initTestCase()
{
    const QByteArray session = qgetenv("TALVORO_SESSION_DIR");
    QVERIFY2(!session.isEmpty(), "runs only inside the test session (tests/session/run.sh)");
    QVERIFY(m_work.isValid());
    QVERIFY2(setDefaultSink(QStringLiteral("capture")), "pactl cannot select the sink capture");
    QVERIFY(m_capture.start(session + "/capture.fifo"));
}

void TestEndToEnd::cleanup()
{
    if (m_program && m_program->state() != QProcess::NotRunning) {
        m_program->kill();
        m_program->waitForFinished(3000);
    }
    m_program.reset();
}

void TestEndToEnd::cleanupTestCase()
{
    setDefaultSink(QStringLiteral("quiet"));
    m_capture.stop();
}

// Starts the hooked program from a directory that is not its own, and waits for its window.
void TestEndToEnd::launch(quint64 seed)
{
    m_program = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_program->setProcessEnvironment(env);
    m_program->setWorkingDirectory(m_work.path());
    m_program->setProcessChannelMode(QProcess::ForwardedChannels);
    m_program->start(QCoreApplication::applicationDirPath() + QStringLiteral("/talvoro-testhooks"),
                     { QStringLiteral("--test-seed"), QString::number(seed) });
    QVERIFY2(m_program->waitForStarted(5000), qPrintable(m_program->errorString()));

    m_window.clear();
    QDeadlineTimer deadline(15000);
    while (m_window.isEmpty() && !deadline.hasExpired()) {
        QVERIFY2(m_program->state() == QProcess::Running,
                 "the program ended before its window appeared");
        for (const QString &id :
             visibleWindows(m_program->processId(), QStringLiteral("^Talvoro$"))) {
            if (windowGeometry(id).size() == QSize(794, 575))
                m_window = id;
        }
        if (m_window.isEmpty())
            QThread::msleep(100);
    }
    QVERIFY2(!m_window.isEmpty(), "no 794x575 window titled Talvoro appeared");
    m_windowPlace = windowGeometry(m_window);
    m_ownWindows = visibleWindows(m_program->processId(), QStringLiteral("."));

    // Input is taken once the window has been painted: ten black pieces over the picture.
    const QImage picture = loadPicture(QStringLiteral("f1.jpg"));
    QString why;
    for (deadline.setRemainingTime(10000); !deadline.hasExpired(); QThread::msleep(100)) {
        why = coverProblems(screenshot(QStringLiteral("start-up")), 0, picture);
        if (why.isEmpty())
            break;
    }
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("at start-up: ") + why));
}

// No window manager runs: a click is what puts the focus into a field.
bool TestEndToEnd::click(QPoint at, int repeat)
{
    return xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                     QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                     QStringLiteral("--repeat"), QString::number(repeat), QStringLiteral("--delay"),
                     QStringLiteral("80"), QStringLiteral("1") });
}

// Clicks into the box and types the text.
bool TestEndToEnd::type(QPoint box, const QString &text)
{
    return click(box)
        && (text.isEmpty()
            || xdotool(
                { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text }));
}

// The main window as the screen shows it; kept as NAME.png in the working directory.
QImage TestEndToEnd::screenshot(const QString &name)
{
    QProcess import;
    import.start(QStringLiteral("/usr/bin/import"),
                 { QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-") });
    if (!import.waitForFinished(10000))
        return {};
    const QImage screen = QImage::fromData(import.readAllStandardOutput(), "PNG");
    const QImage shot = screen.copy(m_windowPlace).convertToFormat(QImage::Format_RGB32);
    shot.save(QDir::current().filePath(name + QStringLiteral(".png")));
    return shot;
}

// The text in the character's voice, made by the character tool the way the game says it.
QByteArray TestEndToEnd::reference(const QString &text)
{
    if (const auto it = m_references.constFind(text); it != m_references.cend())
        return *it;
    const QString bin = QCoreApplication::applicationDirPath();
    const QString wav = m_work.filePath(QStringLiteral("reference.wav"));
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(bin + QStringLiteral("/talvoro-character"),
               { QStringLiteral("say"), bin + QStringLiteral("/Zindrel.acs"), text,
                 QStringLiteral("--wav"), wav });
    QByteArray pcm;
    QFile file(wav);
    if (tool.waitForFinished(20000) && tool.exitCode() == 0 && file.open(QIODevice::ReadOnly))
        pcm = file.readAll().mid(44);
    file.remove();
    m_references.insert(text, pcm);
    return pcm;
}

// Waits until TEXTS have been heard one after another since what was heard before, and
// moves past them. A decoy beside a text must sound less like what was heard than the text.
bool TestEndToEnd::hear(const QStringList &texts, int timeoutMs, QString *why,
                        const QHash<QString, QString> &decoys)
{
    QList<QByteArray> references;
    for (const QString &text : texts) {
        references << reference(text);
        if (references.last().isEmpty()) {
            *why = QStringLiteral("talvoro-character could not say \"%1\"").arg(text);
            return false;
        }
    }
    QElapsedTimer clock;
    clock.start();
    QStringList found;
    for (;;) {
        QThread::msleep(250);
        m_heard += m_capture.take();
        const bool timedOut = clock.elapsed() > timeoutMs;
        // A text still arriving matches nothing yet: the next round has more of it. The answer
        // can then follow as soon as the number has been said, well within a timed question.
        if (!timedOut && loudMs(m_heard) == 0)
            continue;
        qsizetype from = 0;
        found.clear();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const SpeechMatch match = findSpeech(m_heard, references.at(i), from / 2);
            found << QStringLiteral("\"%1\" %2").arg(texts.at(i)).arg(match.score, 0, 'f', 2);
            if (match.score < HeardScore)
                break;
            const qsizetype previousEnd = from;
            const qsizetype end = match.offset * 2 + references.at(i).size();
            // The next text may begin a little before this one's reference ends: the voice's
            // own timing varies, and texts follow one another with no pause.
            from = end - OverlapBytes;
            if (const auto decoy = decoys.constFind(texts.at(i)); decoy != decoys.cend()) {
                // Everything since the previous text: "Incorrect" holds "correct", and only
                // with what came before does it show that it was the longer word.
                const QByteArray stretch = m_heard.mid(previousEnd, end - previousEnd);
                const double other = decoyMatch(stretch + QByteArray(32000, 0), reference(*decoy));
                found.last() += QStringLiteral(" (\"%1\" %2)").arg(*decoy).arg(other, 0, 'f', 2);
                if (other > match.score - DecoyMargin)
                    break;
            }
            if (i + 1 == texts.size()) {
                qInfo("heard %s", qPrintable(found.join(QStringLiteral(", "))));
                m_heard.remove(0, from);
                return true;
            }
        }
        if (timedOut) {
            // Kept for a listen: 16 kHz mono s16le, e.g. aplay -f S16_LE -r 16000 heard.raw
            QFile keep(QDir::current().filePath(QStringLiteral("heard.raw")));
            if (keep.open(QIODevice::WriteOnly))
                keep.write(m_heard);
            *why = QStringLiteral("after %1 ms of listening: %2 (heard.raw has the sound)")
                       .arg(clock.elapsed())
                       .arg(found.join(QStringLiteral(", ")));
            return false;
        }
    }
}

// Pieces 1 to UNCOVERED must show the picture, the others must be black; pixels under the
// character's window are not looked at.
QString TestEndToEnd::coverProblems(const QImage &shot, int uncovered, const QImage &picture,
                                    const QRect &hiddenByCharacter)
{
    QStringList problems;
    for (int n = 1; n <= 10; ++n) {
        const QRect place = CoverPlaces[n - 1]
                                .translated(PictureInterior.topLeft())
                                .intersected(PictureInterior)
                                .adjusted(3, 3, -3, -3);
        qint64 pixels = 0, black = 0, difference = 0;
        for (int y = place.top(); y <= place.bottom(); ++y) {
            for (int x = place.left(); x <= place.right(); ++x) {
                if (hiddenByCharacter.contains(x, y))
                    continue;
                const QRgb seen = shot.pixel(x, y);
                const QRgb drawn =
                    picture.pixel(x - PictureInterior.left(), y - PictureInterior.top());
                ++pixels;
                black += isNearBlack(seen);
                difference += std::abs(qRed(seen) - qRed(drawn))
                    + std::abs(qGreen(seen) - qGreen(drawn)) + std::abs(qBlue(seen) - qBlue(drawn));
            }
        }
        if (pixels == 0)
            continue;
        const double blackShare = double(black) / pixels;
        const double meanDifference = double(difference) / (3 * pixels);
        // A shown piece is black but for its number; a removed one shows the picture as drawn.
        if (n <= uncovered && meanDifference > 12)
            problems << QStringLiteral("piece %1 should be gone, but differs from the picture by "
                                       "%2 per channel")
                            .arg(n)
                            .arg(meanDifference, 0, 'f', 1);
        if (n > uncovered && blackShare < 0.8)
            problems << QStringLiteral("piece %1 should be shown, but only %2% is black")
                            .arg(n)
                            .arg(int(100 * blackShare));
    }
    return problems.join(QStringLiteral("; "));
}

// ExiT ends the program at once, without waiting for what the character still has to say.
void TestEndToEnd::exitWhileSpeaking()
{
    m_capture.take();
    m_heard.clear();
    QVERIFY(click(HowToPlayButton));
    QElapsedTimer clock;
    clock.start();
    while (loudMs(m_heard += m_capture.take()) < 300 && clock.elapsed() < 10000)
        QThread::msleep(50);
    QVERIFY2(loudMs(m_heard) >= 300, "How to play was not heard");
    QVERIFY(click(ExitButton));
    QVERIFY2(m_program->waitForFinished(3000), "the program still runs after ExiT");
    QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program->exitCode(), 0);
    // What the sound server still held may sound for a moment; not seconds of speech.
    QThread::msleep(300);
    m_capture.take();
    QThread::msleep(1500);
    const int after = loudMs(m_capture.take());
    QVERIFY2(after < 200, qPrintable(QStringLiteral("%1 ms of sound after ExiT").arg(after)));
}

void TestEndToEnd::wholeGameOnLevelOne()
{
    constexpr quint64 Seed = 20261213;
    const QList<Question> questions = questionsForSeed(Seed, 1, 10);
    const QImage picture = loadPicture(QStringLiteral("f1.jpg"));
    // Made before the game: a reply must be recognised while the next number is still short.
    for (const Question &question : questions)
        reference(question.spoken), reference(lastDigitOneHigher(question.spoken));
    launch(Seed);
    if (QTest::currentTestFailed())
        return;
    QString why;

    m_capture.take();
    m_heard.clear();
    QVERIFY(click(StartButton));
    QVERIFY2(hear({ QStringLiteral("Start"), questions.first().spoken }, 20000, &why),
             qPrintable(QStringLiteral("after Start: ") + why));

    // Three answers miss, each in its own way: a leading zero, one digit off, nothing typed.
    int score = 0;
    for (int i = 0; i < 10; ++i) {
        QString answer = questions.at(i).answer;
        if (i == 2)
            answer.prepend(u'0');
        else if (i == 5)
            answer = lastDigitOneHigher(answer);
        else if (i == 9)
            answer.clear();
        const bool right = answer == questions.at(i).answer;
        score += right;
        QVERIFY(type(AnswerBox, answer));
        QVERIFY(pressEnter());

        const QString reply = right ? QStringLiteral("Correct") : QStringLiteral("Incorrect");
        QHash<QString, QString> decoys;
        if (right)
            decoys.insert(reply, QStringLiteral("Incorrect"));
        QStringList expected{ reply };
        if (i < 9) {
            const Question &next = questions.at(i + 1);
            expected << next.spoken;
            decoys.insert(next.spoken, lastDigitOneHigher(next.spoken));
        }
        QVERIFY2(hear(expected, 20000, &why, decoys),
                 qPrintable(QStringLiteral("answer %1 (\"%2\"): %3").arg(i + 1).arg(answer, why)));
        if (i < 9) {
            why = coverProblems(screenshot(QStringLiteral("level1-answer%1").arg(i + 1)), score,
                                picture);
            QVERIFY2(why.isEmpty(),
                     qPrintable(QStringLiteral("after answer %1: %2").arg(i + 1).arg(why)));
        }
    }
    QCOMPARE(score, 7);

    // Seven points on level 1: the verdict names the score and gives a password.
    QVERIFY2(hear({ QStringLiteral("Your score is 7"), QStringLiteral("You did it again !"),
                    QStringLiteral("Password is garpu") },
                  20000, &why,
                  { { QStringLiteral("Password is garpu"), QStringLiteral("Password is moru") } }),
             qPrintable(QStringLiteral("verdict: ") + why));
    QRect character;
    for (const QString &id : std::as_const(m_ownWindows))
        if (id != m_window)
            character = windowGeometry(id).translated(-m_windowPlace.topLeft());
    why = coverProblems(screenshot(QStringLiteral("level1-verdict")), score, picture, character);
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("after the verdict: ") + why));

    exitWhileSpeaking();
}

void TestEndToEnd::passwordsOpenLevelsAndPrizes()
{
    const QImage levelOne = loadPicture(QStringLiteral("f1.jpg"));
    const QImage levelFour = loadPicture(QStringLiteral("f4.jpg"));
    const QImage prize = loadPicture(QStringLiteral("p1.jpg"));
    QVERIFY(!levelOne.isNull() && !levelFour.isNull() && !prize.isNull());
    launch(1);
    if (QTest::currentTestFailed())
        return;

    // Level 4 is not open yet: choosing it keeps the level-1 picture.
    QVERIFY(click(LevelFourOption));
    QVERIFY(click(RevealSpot, 2));
    QThread::msleep(300);
    QString why = coverProblems(screenshot(QStringLiteral("passwords-closed-level")), 10, levelOne);
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("level 4 before zep: ") + why));

    // "zep" opens every level; the password covers the picture again.
    QVERIFY(type(PasswordBox, QStringLiteral("zep")));
    QVERIFY(click(SubmitButton));
    QThread::msleep(300);
    why = coverProblems(screenshot(QStringLiteral("passwords-zep")), 0, levelOne);
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("after zep: ") + why));
    QVERIFY(click(LevelFourOption));
    QVERIFY(click(RevealSpot, 2));
    QThread::msleep(300);
    why = coverProblems(screenshot(QStringLiteral("passwords-level4")), 10, levelFour);
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("level 4 after zep: ") + why));

    // A prize password: a message box, then the prize picture under the covers.
    QVERIFY(type(PasswordBox, QStringLiteral("moru")));
    const QStringList before = visibleWindows(m_program->processId(), QStringLiteral("."));
    QVERIFY(click(SubmitButton));
    QString box;
    QDeadlineTimer deadline(5000);
    while (box.isEmpty() && !deadline.hasExpired()) {
        for (const QString &id :
             visibleWindows(m_program->processId(), QStringLiteral("^Talvoro$")))
            if (!before.contains(id))
                box = id;
        QThread::msleep(100);
    }
    QVERIFY2(!box.isEmpty(), "no message box after the prize password");
    // The box has the keyboard focus: Enter presses its OK.
    QVERIFY(pressEnter());
    deadline.setRemainingTime(5000);
    while (visibleWindows(m_program->processId(), QStringLiteral("^Talvoro$")).contains(box)
           && !deadline.hasExpired())
        QThread::msleep(100);
    why = coverProblems(screenshot(QStringLiteral("passwords-prize-covered")), 0, prize);
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("after moru: ") + why));
    QVERIFY(click(PasswordLabel, 2));
    QThread::msleep(300);
    why = coverProblems(screenshot(QStringLiteral("passwords-prize")), 10, prize);
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("prize revealed: ") + why));

    exitWhileSpeaking();
}

void TestEndToEnd::timedAnswerAfterTimeUpScoresNothing()
{
    constexpr quint64 Seed = 77;
    const QList<Question> questions = questionsForSeed(Seed, 4, 3);
    const QImage picture = loadPicture(QStringLiteral("f4.jpg"));
    for (const QString &text :
         { QStringLiteral("Start"), QStringLiteral("time up"), QStringLiteral("No score"),
           QStringLiteral("Correct"), questions.at(0).spoken, questions.at(1).spoken,
           questions.at(2).spoken })
        reference(text);
    launch(Seed);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(type(PasswordBox, QStringLiteral("zep")));
    QVERIFY(click(SubmitButton));
    QVERIFY(click(LevelFourOption));

    m_capture.take();
    m_heard.clear();
    QVERIFY(click(StartButton));
    QString why;
    QVERIFY2(hear({ QStringLiteral("Start"), questions.at(0).spoken }, 20000, &why),
             qPrintable(QStringLiteral("after Start: ") + why));
    // The first question of a game allows 9.5 seconds, the most any question has, so an answer
    // typed as soon as the number has been said is in time even on a slow, busy machine.
    QVERIFY(type(AnswerBox, questions.at(0).answer));
    QVERIFY(pressEnter());
    QVERIFY2(hear({ QStringLiteral("Correct"), questions.at(1).spoken }, 20000, &why,
                  { { QStringLiteral("Correct"), QStringLiteral("No score") } }),
             qPrintable(QStringLiteral("answer in time: ") + why));
    why = coverProblems(screenshot(QStringLiteral("timed-in-time")), 1, picture);
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("after the answer in time: ") + why));

    // The same kind of answer after "time up" scores nothing: the second piece stays.
    QVERIFY2(hear({ QStringLiteral("time up") }, 15000, &why),
             qPrintable(QStringLiteral("waiting for time up: ") + why));
    QVERIFY(type(AnswerBox, questions.at(1).answer));
    QVERIFY(pressEnter());
    QVERIFY2(hear({ QStringLiteral("No score"), questions.at(2).spoken }, 20000, &why),
             qPrintable(QStringLiteral("late answer: ") + why));
    why = coverProblems(screenshot(QStringLiteral("timed-late")), 1, picture);
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("after the late answer: ") + why));

    exitWhileSpeaking();
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
