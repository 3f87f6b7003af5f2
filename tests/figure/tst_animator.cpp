// SPDX-License-Identifier: GPL-3.0-or-later
#include "animator.h"

#include <QTest>

namespace {

// Fixture art whose numbers the tests below rely on: a blink is three 50 ms frames, so the eyes
// are not open for 150 ms. Blinks start 1500 to 4000 ms after the last one ends, an appearance
// takes 400 ms, and a move leans 6 degrees.
CharacterAnimations animations()
{
    CharacterAnimations a;
    a.body = QStringLiteral("body");
    a.moveBody = QStringLiteral("body_move");
    a.eyesOpen = QStringLiteral("eyes");
    a.blinkFrames = QStringList{ "half", "shut", "half" };
    a.blinkFrameMs = 50;
    a.blinkMinIntervalMs = 1500;
    a.blinkMaxIntervalMs = 4000;
    a.mouthClosed = QStringLiteral("closed");
    // Each mouth shape lists the phonemes that show it; "pau" and "zz" are in none, so the tests
    // expect the closed mouth for them.
    a.mouthShapes = { { QStringLiteral("open"), { "aa", "ax" } },
                      { QStringLiteral("round"), { "ow", "uw" } },
                      { QStringLiteral("tongue"), { "l", "t" } },
                      { QStringLiteral("teeth"), { "hh", "s" } } };
    a.appearMs = 400;
    a.moveLeanDegrees = 6;
    return a;
}

// "hello" as flite might time it, with a phoneme the art has no shape for.
const PhonemeTrack Hello{ { "pau", 100 }, { "hh", 140 }, { "ax", 220 }, { "l", 260 },
                          { "ow", 400 },  { "zz", 430 }, { "pau", 500 } };

// Frames list body, eyes and mouth in that order, as appearGrowsFromTheGroundThenSettlesToIdle
// checks; value() gives an empty string for a frame with fewer elements, such as the one before
// any appearance.
QString eyes(const AnimatorFrame &frame)
{
    return frame.elements.value(1);
}

QString mouth(const AnimatorFrame &frame)
{
    return frame.elements.value(2);
}

} // namespace

/** @brief The character's pictures over time: appearing, blinking, speaking and moving. */
class TestAnimator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mouthFollowsThePlaybackPosition_data();
    void mouthFollowsThePlaybackPosition();
    void mouthClosesWhenSpeechEnds();
    void appearGrowsFromTheGroundThenSettlesToIdle();
    void fastAppearanceIsAtOnce();
    void blinksAtIrregularBoundedIntervals();
    void announcesEveryChangeBeforeItHappens();
    void longGapSkipsBlinksInsteadOfBunchingThem();
    void movingShowsThePoseAndLeansTowardsTheTarget_data();
    void movingShowsThePoseAndLeansTowardsTheTarget();
    void movingCompletesAnAppearance();
};

void TestAnimator::mouthFollowsThePlaybackPosition_data()
{
    QTest::addColumn<int>("positionMs");
    QTest::addColumn<QString>("shape");
    // Each entry of Hello holds the time its phoneme ends, so "hh" covers 100 to 139 ms and "ax"
    // 140 to 219; positions before 0, or at and after the last end (500), show the closed mouth.
    QTest::newRow("before the sound") << -20 << "closed";
    QTest::newRow("leading silence") << 50 << "closed";
    QTest::newRow("first sound starts") << 100 << "teeth";
    QTest::newRow("last moment of hh") << 139 << "teeth";
    QTest::newRow("ax") << 180 << "open";
    QTest::newRow("l") << 259 << "tongue";
    QTest::newRow("ow") << 300 << "round";
    QTest::newRow("phoneme without a shape") << 410 << "closed";
    QTest::newRow("trailing silence") << 450 << "closed";
    QTest::newRow("end of the track") << 500 << "closed";
    QTest::newRow("after the track") << 5000 << "closed";
}

void TestAnimator::mouthFollowsThePlaybackPosition()
{
    QFETCH(int, positionMs);
    QFETCH(QString, shape);
    Animator animator(animations(), 1);
    // A fast appearance leaves the animator Idle at full size, so only the speech changes the
    // mouth.
    animator.appear(0, true);
    animator.beginSpeech(Hello);
    animator.setSpeechPosition(positionMs);
    QCOMPARE(mouth(animator.frame()), shape);
}

void TestAnimator::mouthClosesWhenSpeechEnds()
{
    Animator animator(animations(), 1);
    animator.appear(0, true);
    animator.beginSpeech(Hello);
    QCOMPARE(mouth(animator.frame()), QStringLiteral("closed")); // no position yet
    animator.setSpeechPosition(180);
    QCOMPARE(mouth(animator.frame()), QStringLiteral("open"));
    animator.endSpeech();
    QCOMPARE(mouth(animator.frame()), QStringLiteral("closed"));
    animator.setSpeechPosition(180); // a late position report must not reopen it
    QCOMPARE(mouth(animator.frame()), QStringLiteral("closed"));
}

void TestAnimator::appearGrowsFromTheGroundThenSettlesToIdle()
{
    Animator animator(animations(), 1);
    // Before appear there is nothing to draw, and nextChangeAt returns -1: a caller waking on it
    // has nothing scheduled.
    QVERIFY(animator.frame().elements.isEmpty());
    QCOMPARE(animator.nextChangeAt(), -1);

    animator.appear(1000, false);
    QCOMPARE(animator.state(), Animator::State::Appearing);
    QCOMPARE(animator.frame().elements, QStringList({ "body", "eyes", "closed" }));
    QVERIFY(animator.frame().scale < 0.2);
    qint64 now = 1000;
    // Stepping only to the announced times, each at most AppearStepMs ahead, must land exactly on
    // 1000 + appearMs = 1400, when the state turns Idle.
    while (animator.state() == Animator::State::Appearing) {
        const qint64 next = animator.nextChangeAt();
        QVERIFY(next > now && next - now <= Animator::AppearStepMs);
        now = next;
        animator.advance(now);
        QVERIFY(now <= 1400);
    }
    QCOMPARE(now, 1400);
    QCOMPARE(animator.state(), Animator::State::Idle);
    QCOMPARE(animator.frame().scale, 1.0);
}

void TestAnimator::fastAppearanceIsAtOnce()
{
    Animator animator(animations(), 1);
    animator.appear(1000, true);
    QCOMPARE(animator.state(), Animator::State::Idle);
    QCOMPARE(animator.frame().scale, 1.0);
    // The next change is the first blink, due no sooner than blinkMinIntervalMs after the
    // appearance.
    QVERIFY(animator.nextChangeAt() >= 1000 + 1500);
}

void TestAnimator::blinksAtIrregularBoundedIntervals()
{
    Animator animator(animations(), 7);
    animator.appear(0, true);
    // Wake only when the animator asks, as the window's timer does.
    QList<qint64> blinkStarts;
    QStringList sequence;
    // Counts how often the loop advances; each blink needs four wake-ups (three frames and the
    // reopening), so more than four per blink plus one would mean waking when nothing changes.
    int wakeUps = 0;
    QString previous = eyes(animator.frame());
    for (qint64 now = 0; now < 120 * 1000;) {
        now = animator.nextChangeAt();
        animator.advance(now);
        ++wakeUps;
        const QString current = eyes(animator.frame());
        if (current == previous)
            continue;
        if (previous == QLatin1String("eyes"))
            blinkStarts += now;
        sequence += current;
        previous = current;
    }
    // With a gap between blink starts of 150 ms plus 1500 to 4000 ms, 120 s hold at least 120 /
    // 4.15, about 29, and at most 120 / 1.65 + 1, about 73, blinks.
    QVERIFY(blinkStarts.size() >= 120 / 4.15);
    QVERIFY(blinkStarts.size() <= 120 / 1.65 + 1);
    QSet<qint64> gaps;
    for (qsizetype i = 1; i < blinkStarts.size(); ++i) {
        const qint64 gap = blinkStarts[i] - blinkStarts[i - 1];
        QVERIFY2(gap >= 150 + 1500 && gap <= 150 + 4000, qPrintable(QString::number(gap)));
        gaps.insert(gap);
    }
    // Irregular: more than half the gaps must differ from each other.
    QVERIFY(gaps.size() > blinkStarts.size() / 2);
    QCOMPARE(sequence.mid(0, 8),
             QStringList({ "half", "shut", "half", "eyes", "half", "shut", "half", "eyes" }));
    // Three frames and the reopening per blink: no wake-ups in between.
    QVERIFY(wakeUps <= 4 * blinkStarts.size() + 1);
}

void TestAnimator::announcesEveryChangeBeforeItHappens()
{
    // The appear animation changes continuously and is stepped at its own pace; from then on
    // every change must have been announced, or the window would sleep through it.
    Animator animator(animations(), 3);
    animator.appear(0, true);
    AnimatorFrame previous = animator.frame();
    qint64 announced = animator.nextChangeAt();
    // Polled every 5 ms for 30 s; a frame that differs from the last one must have been announced
    // by the nextChangeAt read before this step.
    for (qint64 now = 0; now < 30 * 1000; now += 5) {
        animator.advance(now);
        const AnimatorFrame current = animator.frame();
        if (current != previous)
            QVERIFY2(announced <= now, qPrintable(QString::number(now)));
        previous = current;
        announced = animator.nextChangeAt();
    }
}

void TestAnimator::longGapSkipsBlinksInsteadOfBunchingThem()
{
    Animator animator(animations(), 1);
    animator.appear(0, true);
    // Ten minutes, 600000 ms, pass in one advance: the blinks due meanwhile are dropped, so the
    // eyes are open and the next blink is at least blinkMinIntervalMs away.
    const qint64 later = 10 * 60 * 1000;
    animator.advance(later);
    QCOMPARE(eyes(animator.frame()), QStringLiteral("eyes"));
    QVERIFY(animator.nextChangeAt() >= later + 1500);
}

void TestAnimator::movingShowsThePoseAndLeansTowardsTheTarget_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<double>("lean");
    // Only the sign of the direction counts: 300 and -5 give plus and minus moveLeanDegrees, 0
    // gives no lean.
    QTest::newRow("right") << 300 << 6.0;
    QTest::newRow("left") << -5 << -6.0;
    QTest::newRow("straight down") << 0 << 0.0;
}

void TestAnimator::movingShowsThePoseAndLeansTowardsTheTarget()
{
    QFETCH(int, direction);
    QFETCH(double, lean);
    Animator animator(animations(), 1);
    animator.appear(0, true);
    animator.startMoving(100, direction);
    QCOMPARE(animator.state(), Animator::State::Moving);
    QCOMPARE(animator.frame().elements.value(0), QStringLiteral("body_move"));
    QCOMPARE(animator.frame().leanDegrees, lean);
    // Stopping restores the still body and takes the lean away.
    animator.stopMoving(900);
    QCOMPARE(animator.state(), Animator::State::Idle);
    QCOMPARE(animator.frame().elements.value(0), QStringLiteral("body"));
    QCOMPARE(animator.frame().leanDegrees, 0.0);
}

void TestAnimator::movingCompletesAnAppearance()
{
    Animator animator(animations(), 1);
    // The appearance would end at 400 ms; moving at 10 ms and stopping at 20 ms must still leave
    // it Idle at full size.
    animator.appear(0, false);
    animator.startMoving(10, 1);
    animator.stopMoving(20);
    QCOMPARE(animator.state(), Animator::State::Idle);
    QCOMPARE(animator.frame().scale, 1.0);
}

// The animator is tested without a window, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestAnimator)
#include "tst_animator.moc"
