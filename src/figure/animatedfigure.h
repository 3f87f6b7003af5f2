// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_ANIMATEDFIGURE_H
#define TALVORO_ANIMATEDFIGURE_H

#include "animator.h"
#include "figure.h"

#include <QTimer>

#include <functional>
#include <memory>

class CharacterWindow;

/** @brief The figure drawn from a character's art, in a window of its own. */
class AnimatedFigure : public Figure
{
    Q_OBJECT
public:
    // Milliseconds on a steady clock; tests hand in one they step themselves.
    using Clock = std::function<qint64()>;

    // The figure of a checked character's art on the steady clock, as the program shows it;
    // null and *error, which names the character, on failure (no art, or no graphical
    // application to show it in).
    static std::unique_ptr<Figure> create(const QString &name, const QByteArray &svg,
                                          const CharacterAnimations &animations, QString *error);

    AnimatedFigure(const QByteArray &svg, const CharacterAnimations &animations, Clock clock,
                   quint32 seed);
    ~AnimatedFigure() override;

    void appear(bool fast) override;
    void glideTo(QPoint topLeft, int durationMs) override;
    void halt() override;
    void beginSpeech(const PhonemeTrack &track) override;
    void setSpeechPosition(int ms) override;
    void endSpeech() override;
    void setAvoidRect(const QRect &rect, const QRegion &controls) override;
    QWindow *window() const override;

    const Animator &animator() const { return m_animator; }
    // Brings window and picture up to the clock's time and signals what has finished; the
    // timer calls it, tests may too.
    void advance();

private:
    void bringToFront();
    void takenByThePlayer();
    QPoint firstPlace() const;
    QPoint clampOnScreen(QPoint topLeft) const;
    // Brings window and picture up to the clock's time without a signal.
    void refresh();
    void scheduleNext(qint64 now);
    bool appearedDue() const;
    bool arrivedDue() const;

    std::unique_ptr<CharacterWindow> m_window;
    Animator m_animator;
    Clock m_clock;
    QTimer m_timer;
    QRect m_avoid;
    QRegion m_controls;
    bool m_placed = false;
    // Until then the first place follows the main window as the window manager settles it.
    qint64 m_followUntil = -1;
    bool m_owesAppeared = false;
    bool m_owesArrived = false;
    bool m_gliding = false;
    QPoint m_glideFrom;
    QPoint m_glideTo;
    qint64 m_glideStart = 0;
    int m_glideMs = 0;
};

#endif
