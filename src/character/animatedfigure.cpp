// SPDX-License-Identifier: GPL-3.0-or-later
#include "animatedfigure.h"

#include "characterfile.h"
#include "characterwindow.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {
// The gap left between the character and the window it keeps clear of.
constexpr int Gap = 16;
} // namespace

// Every time-dependent step below reads m_clock() rather than a system clock, so one clock drives
// both the glide and the animator.
AnimatedFigure::AnimatedFigure(const CharacterFile &file, Clock clock, quint32 seed)
    : m_window(std::make_unique<CharacterWindow>(file.svg()))
    , m_animator(file.animations(), seed)
    , m_clock(std::move(clock))
{
    // Single-shot and re-armed by scheduleNext() after each step, so it fires when the animator's
    // next change is due instead of at a fixed rate.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AnimatedFigure::advance);
}

AnimatedFigure::~AnimatedFigure() = default;

QWindow *AnimatedFigure::window() const
{
    return m_window.get();
}

void AnimatedFigure::setAvoidRect(const QRect &rect)
{
    m_avoid = rect;
}

// Sets the flag now and emits only if it is still set when the zero-delay timer runs; halt()
// clears the flags in between, which drops a signal that is still waiting.
void AnimatedFigure::emitLater(bool *pending, void (AnimatedFigure::*signal)())
{
    // Never from inside the call that asked: the caller's queue is still mid-step then.
    *pending = true;
    QTimer::singleShot(0, this, [this, pending, signal] {
        if (*pending) {
            *pending = false;
            Q_EMIT(this->*signal)();
        }
    });
}

// The window is placed clear of m_avoid only on its first showing (m_placed), and the first frame
// is set before show(). While the animator is still Appearing, appeared() is left to advance(),
// which emits it when that state ends; otherwise it comes from the event loop.
void AnimatedFigure::appear(bool fast)
{
    const qint64 now = m_clock();
    if (!m_window->isVisible()) {
        if (!m_placed)
            m_window->setPosition(placeClearOf(m_avoid));
        m_placed = true;
        m_animator.appear(now, fast);
        m_window->setFrame(m_animator.frame());
        m_window->show();
    }
    if (m_animator.state() == Animator::State::Appearing) {
        m_appearPending = true;
        scheduleNext(now);
    } else {
        emitLater(&m_appearPending, &AnimatedFigure::appeared);
        advance();
    }
}

// advance() runs first so that the window's position, read as the start point, reflects any glide
// already under way. A duration of zero or less, or a target equal to the start after clamping,
// jumps straight there and reports arrival later.
void AnimatedFigure::glideTo(QPoint topLeft, int durationMs)
{
    advance();
    const qint64 now = m_clock();
    m_placed = true;
    m_glideFrom = m_window->position();
    m_glideTo = clampOnScreen(topLeft);
    if (durationMs <= 0 || m_glideFrom == m_glideTo) {
        m_window->setPosition(m_glideTo);
        emitLater(&m_arrivalPending, &AnimatedFigure::arrived);
        return;
    }
    m_gliding = true;
    m_glideStart = now;
    m_glideMs = durationMs;
    // The animator gets the signed horizontal distance: gliding from x=100 to x=40 passes -60.
    m_animator.startMoving(now, m_glideTo.x() - m_glideFrom.x());
    m_window->setFrame(m_animator.frame());
    scheduleNext(now);
}

// Brings everything up to now, then clears both pending flags so that queued emitLater() calls
// emit nothing. A glide stops where it stands, and a pending appearance is completed at once.
void AnimatedFigure::halt()
{
    advance();
    const qint64 now = m_clock();
    m_appearPending = false;
    m_arrivalPending = false;
    if (m_gliding) {
        m_gliding = false;
        m_animator.stopMoving(now);
    }
    m_animator.completeAppearance(now);
    m_animator.endSpeech();
    m_window->setFrame(m_animator.frame());
    scheduleNext(now);
}

void AnimatedFigure::beginSpeech(const PhonemeTrack &track)
{
    m_animator.beginSpeech(track);
    advance();
}

void AnimatedFigure::setSpeechPosition(int ms)
{
    m_animator.setSpeechPosition(ms);
    advance();
}

void AnimatedFigure::endSpeech()
{
    m_animator.endSpeech();
    advance();
}

void AnimatedFigure::advance()
{
    const qint64 now = m_clock();
    bool arrived = false;
    if (m_gliding) {
        // t is the elapsed fraction clamped to [0,1]; smoothstep 3t²-2t³ gives 0.5 at t=0.5 and
        // 0.15625 at t=0.25, so a 200 px glide has covered 31 px (rounded) a quarter of the way
        // through.
        const double t = std::clamp(double(now - m_glideStart) / m_glideMs, 0.0, 1.0);
        // Eases in and out, as something with a little weight would.
        const double eased = t * t * (3.0 - 2.0 * t);
        const QPoint at = m_glideFrom + QPointF(QPointF(m_glideTo - m_glideFrom) * eased).toPoint();
        // At t=1 the exact target is set rather than the rounded interpolation.
        m_window->setPosition(t >= 1.0 ? m_glideTo : at);
        if (t >= 1.0) {
            m_gliding = false;
            m_animator.stopMoving(now);
            arrived = true;
        }
    }
    // Sampled before the animator advances, so that the step leaving Appearing can be recognised.
    // The signals are emitted last, after the frame and the next timer are set, so handlers that
    // call back in find a settled state.
    const bool wasAppearing = m_animator.state() == Animator::State::Appearing;
    m_animator.advance(now);
    m_window->setFrame(m_animator.frame());
    scheduleNext(now);
    if (wasAppearing && m_animator.state() != Animator::State::Appearing && m_appearPending) {
        m_appearPending = false;
        Q_EMIT appeared();
    }
    if (arrived)
        Q_EMIT this->arrived();
}

void AnimatedFigure::scheduleNext(qint64 now)
{
    // A negative time means no change is due, and the timer stops. While gliding, the timer ticks
    // every AppearStepMs regardless. The delay is clamped to 0..60000 ms, so an overdue change
    // fires at once and a distant one is looked at again after a minute.
    qint64 next = m_animator.nextChangeAt();
    if (m_gliding)
        next = now + Animator::AppearStepMs;
    if (next < 0) {
        m_timer.stop();
        return;
    }
    m_timer.start(int(std::clamp<qint64>(next - now, 0, 60 * 1000)));
}

QPoint AnimatedFigure::clampOnScreen(QPoint topLeft) const
{
    const QSize size = m_window->size();
    // The screen is taken under the window's centre at the proposed spot, else the window's own
    // screen, else the primary one. With no screen at all, the point is returned unchanged.
    QScreen *screen = QGuiApplication::screenAt(topLeft + QPoint(size.width(), size.height()) / 2);
    if (!screen)
        screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return topLeft;
    const QRect area = screen->availableGeometry();
    // For a 200 px wide window on an area from 0 to 1919, x is kept within 0..1720. The max() pins
    // a window wider than the area to its left or top edge.
    return QPoint(std::clamp(topLeft.x(), area.left(),
                             std::max(area.left(), area.right() + 1 - size.width())),
                  std::clamp(topLeft.y(), area.top(),
                             std::max(area.top(), area.bottom() + 1 - size.height())));
}

QPoint AnimatedFigure::placeClearOf(const QRect &avoid) const
{
    QScreen *screen = avoid.isValid() ? QGuiApplication::screenAt(avoid.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QPoint();
    const QRect area = screen->availableGeometry();
    const QSize size = m_window->size();
    // With nothing to avoid, the window goes four gaps (64 px) in from the right edge and a third
    // of the way down.
    if (!avoid.isValid()) {
        return clampOnScreen(
            QPoint(area.right() + 1 - size.width() - 4 * Gap, area.top() + area.height() / 3));
    }
    // Candidates beside the rect share its top, and candidates above or below share its left, each
    // clamped so that the window's size fits on the area. The first candidate wholly inside the
    // area wins, tried right, left, below, then above.
    const int top = std::clamp(avoid.top(), area.top(),
                               std::max(area.top(), area.bottom() + 1 - size.height()));
    const int left = std::clamp(avoid.left(), area.left(),
                                std::max(area.left(), area.right() + 1 - size.width()));
    const QPoint candidates[] = {
        { avoid.right() + 1 + Gap, top },            // to the right
        { avoid.left() - Gap - size.width(), top },  // to the left
        { left, avoid.bottom() + 1 + Gap },          // below
        { left, avoid.top() - Gap - size.height() }, // above
    };
    for (const QPoint &candidate : candidates) {
        if (area.contains(QRect(candidate, size)))
            return candidate;
    }
    // Nowhere is clear: stay on screen, overlapping as little as the right-hand side allows.
    return clampOnScreen(candidates[0]);
}
