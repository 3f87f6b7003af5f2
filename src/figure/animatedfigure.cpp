// SPDX-License-Identifier: GPL-3.0-or-later
#include "animatedfigure.h"

#include "characterwindow.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>

#include <algorithm>
#include <optional>

namespace {
// The gap left between the character and the window it keeps clear of.
constexpr int Gap = 16;
// ... and between the character and a control when it has to stand on the window.
constexpr int ControlGap = 4;
// How long after appearing the character still moves with the main window: the window manager
// places, frames and moves it only once it is mapped, which is after the character appeared.
constexpr qint64 SettleMs = 3000;

// The screen showing most of rect.
QScreen *screenOf(const QRect &rect)
{
    QScreen *best = QGuiApplication::primaryScreen();
    qint64 bestArea = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(rect);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}
} // namespace

std::unique_ptr<Figure> AnimatedFigure::create(const QString &name, const QByteArray &svg,
                                               const CharacterAnimations &animations,
                                               QString *error)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (error)
            *error = QStringLiteral("The character \"%1\" needs a graphical application to be "
                                    "shown in")
                         .arg(name);
        return nullptr;
    }
    if (svg.isEmpty()) {
        if (error)
            *error = QStringLiteral("The character \"%1\" has no art").arg(name);
        return nullptr;
    }
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return std::make_unique<AnimatedFigure>(
        svg, animations, [clock] { return clock->elapsed(); },
        QRandomGenerator::global()->generate());
}

AnimatedFigure::AnimatedFigure(const QByteArray &svg, const CharacterAnimations &animations,
                               Clock clock, quint32 seed)
    : m_window(std::make_unique<CharacterWindow>(svg))
    , m_animator(animations, seed)
    , m_clock(std::move(clock))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AnimatedFigure::advance);
    connect(m_window.get(), &CharacterWindow::dragStarted, this, &AnimatedFigure::takenByThePlayer);
}

AnimatedFigure::~AnimatedFigure() = default;

QWindow *AnimatedFigure::window() const
{
    return m_window.get();
}

void AnimatedFigure::setAvoidRect(const QRect &rect, const QRegion &controls)
{
    m_avoid = rect;
    m_controls = controls;
    if (m_followUntil >= 0 && m_clock() <= m_followUntil && m_window->isVisible())
        m_window->setPosition(firstPlace());
}

void AnimatedFigure::appear(bool fast)
{
    if (!m_window->isVisible()) {
        if (!m_placed) {
            m_window->setPosition(firstPlace());
            m_followUntil = m_clock() + SettleMs;
        }
        m_placed = true;
        m_animator.appear(m_clock(), fast);
        m_window->setFrame(m_animator.frame());
        m_window->show();
    }
    m_owesAppeared = true;
    refresh();
}

void AnimatedFigure::glideTo(QPoint topLeft, int durationMs)
{
    refresh();
    bringToFront();
    m_window->endDrag();
    const qint64 now = m_clock();
    m_placed = true;
    m_followUntil = -1;
    m_glideFrom = m_window->position();
    m_glideTo = clampOnScreen(topLeft);
    m_gliding = durationMs > 0 && m_glideFrom != m_glideTo;
    if (m_gliding) {
        m_glideStart = now;
        m_glideMs = durationMs;
        m_animator.startMoving(now, m_glideTo.x() - m_glideFrom.x());
    } else {
        m_window->setPosition(m_glideTo);
    }
    m_owesArrived = true;
    refresh();
}

// Staying on top is the window manager's business, and without one (or with one that leaves
// unmanaged windows alone) any window raised since would hide the character; so it comes to the
// front whenever it acts. Raising never takes the keyboard focus.
void AnimatedFigure::bringToFront()
{
    if (m_window->isVisible())
        m_window->raise();
}

// Where the player puts the character it stays, until the game moves it: it no longer follows
// the main window, and a glide under way ends where the player took it (the game still hears
// that it arrived, or it would wait for ever).
void AnimatedFigure::takenByThePlayer()
{
    refresh();
    m_followUntil = -1;
    if (m_gliding) {
        m_gliding = false;
        m_animator.stopMoving(m_clock());
    }
    refresh();
}

void AnimatedFigure::halt()
{
    refresh();
    const qint64 now = m_clock();
    if (m_gliding) {
        m_gliding = false;
        m_animator.stopMoving(now);
    }
    m_animator.completeAppearance(now);
    m_animator.endSpeech();
    m_owesAppeared = false;
    m_owesArrived = false;
    refresh();
}

void AnimatedFigure::beginSpeech(const PhonemeTrack &track)
{
    bringToFront();
    m_animator.beginSpeech(track);
    refresh();
}

void AnimatedFigure::setSpeechPosition(int ms)
{
    m_animator.setSpeechPosition(ms);
    refresh();
}

void AnimatedFigure::endSpeech()
{
    m_animator.endSpeech();
    refresh();
}

bool AnimatedFigure::appearedDue() const
{
    return m_owesAppeared && m_animator.state() != Animator::State::Appearing;
}

bool AnimatedFigure::arrivedDue() const
{
    return m_owesArrived && !m_gliding;
}

void AnimatedFigure::refresh()
{
    const qint64 now = m_clock();
    if (m_gliding) {
        const double t = std::clamp(double(now - m_glideStart) / m_glideMs, 0.0, 1.0);
        // Eases in and out, as something with a little weight would.
        const double eased = t * t * (3.0 - 2.0 * t);
        const QPointF offset = QPointF(m_glideTo - m_glideFrom) * eased;
        m_window->setPosition(t >= 1.0 ? m_glideTo : m_glideFrom + offset.toPoint());
        if (t >= 1.0) {
            m_gliding = false;
            m_animator.stopMoving(now);
        }
    }
    m_animator.advance(now);
    m_window->setFrame(m_animator.frame());
    scheduleNext(now);
}

void AnimatedFigure::advance()
{
    refresh();
    // Signals go out only from here, never from inside a call made by the one listening.
    if (appearedDue()) {
        m_owesAppeared = false;
        Q_EMIT appeared();
    }
    if (arrivedDue()) {
        m_owesArrived = false;
        Q_EMIT arrived();
    }
    scheduleNext(m_clock());
}

void AnimatedFigure::scheduleNext(qint64 now)
{
    if (appearedDue() || arrivedDue()) {
        m_timer.start(0);
        return;
    }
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
    QScreen *screen = QGuiApplication::screenAt(topLeft + QPoint(size.width(), size.height()) / 2);
    if (!screen)
        screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return topLeft;
    const QRect area = screen->availableGeometry();
    return QPoint(std::clamp(topLeft.x(), area.left(),
                             std::max(area.left(), area.right() + 1 - size.width())),
                  std::clamp(topLeft.y(), area.top(),
                             std::max(area.top(), area.bottom() + 1 - size.height())));
}

QPoint AnimatedFigure::firstPlace() const
{
    const QRect avoid = m_avoid;
    QScreen *screen = avoid.isValid() ? screenOf(avoid) : QGuiApplication::primaryScreen();
    if (!screen)
        return QPoint();
    const QRect area = screen->availableGeometry();
    const QSize size = m_window->size();
    if (!avoid.isValid()) {
        return clampOnScreen(
            QPoint(area.right() + 1 - size.width() - 4 * Gap, area.top() + area.height() / 3));
    }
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
    // Nothing beside the window (a small screen, a large scale): stand on it, but on no
    // control, as near the right-hand place as can be. Every such spot touches the screen's
    // edge or keeps a control's edge at the gap, so those lines are the ones to try.
    const QPoint preferred(std::clamp(candidates[0].x(), area.left(),
                                      std::max(area.left(), area.right() + 1 - size.width())),
                           top);
    QList<int> xs{ preferred.x(), area.left(), area.right() + 1 - size.width() };
    QList<int> ys{ preferred.y(), area.top(), area.bottom() + 1 - size.height() };
    for (const QRect &control : m_controls) {
        xs << control.right() + 1 + ControlGap << control.left() - ControlGap - size.width();
        ys << control.bottom() + 1 + ControlGap << control.top() - ControlGap - size.height();
    }
    std::optional<QPoint> best;
    for (const int x : std::as_const(xs)) {
        for (const int y : std::as_const(ys)) {
            const QRect spot(QPoint(x, y), size);
            if (!area.contains(spot) || m_controls.intersects(spot))
                continue;
            if (!best
                || (spot.topLeft() - preferred).manhattanLength()
                    < (*best - preferred).manhattanLength())
                best = spot.topLeft();
        }
    }
    // Nowhere at all: stay on screen, overlapping as little as the right-hand side allows.
    return best.value_or(preferred);
}
