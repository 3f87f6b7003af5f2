// SPDX-License-Identifier: GPL-3.0-or-later
#include "animator.h"

#include <QtMath>

#include <algorithm>

Animator::Animator(const CharacterAnimations &animations, quint32 seed)
    : m_animations(animations)
    , m_mouths(animations)
    , m_random(seed)
{ }

void Animator::appear(qint64 now, bool fast)
{
    // Time never runs backwards: a call with an earlier time than one already seen keeps the later
    // one.
    m_now = std::max(m_now, now);
    m_appearStart = m_now;
    m_state = State::Appearing;
    // The first blink is drawn a random interval after the appearance is due to end, not after it
    // starts.
    scheduleBlink(m_now + m_animations.appearMs);
    // With appearMs of 0 the state never lingers in Appearing.
    if (fast || m_animations.appearMs == 0)
        completeAppearance(m_now);
}

void Animator::completeAppearance(qint64 now)
{
    m_now = std::max(m_now, now);
    if (m_state != State::Appearing)
        return;
    m_state = State::Idle;
    scheduleBlink(m_now);
}

void Animator::startMoving(qint64 now, int direction)
{
    advance(now);
    // Finishing the appearance first also schedules a blink from now.
    if (m_state == State::Appearing)
        completeAppearance(now);
    m_state = State::Moving;
    m_direction = direction;
}

void Animator::stopMoving(qint64 now)
{
    advance(now);
    // Only Moving drops back to Idle; Hidden or Appearing is left as it stands.
    if (m_state == State::Moving)
        m_state = State::Idle;
}

void Animator::beginSpeech(const PhonemeTrack &track)
{
    m_speaking = true;
    m_track = track;
    // Cleared so a position given for the previous track is not applied to this one.
    m_speechPosition = -1;
}

void Animator::setSpeechPosition(int ms)
{
    m_speechPosition = ms;
}

void Animator::endSpeech()
{
    m_speaking = false;
    m_track.clear();
}

void Animator::scheduleBlink(qint64 from)
{
    const int low = m_animations.blinkMinIntervalMs;
    const int high = std::max(low, m_animations.blinkMaxIntervalMs);
    // E.g. min 2000 and max 5000: bounded(3001) gives 0 to 3000, so the blink starts 2000 to 5000
    // ms after from; a max below min gives exactly min.
    m_blinkStart = from + low + m_random.bounded(high - low + 1);
}

int Animator::blinkFrameAt(qint64 now) const
{
    if (now < m_blinkStart)
        return -1;
    // E.g. 120 ms into a blink with 50 ms frames gives frame 2; past the last frame it gives -1,
    // eyes open.
    const qint64 frame = (now - m_blinkStart) / m_animations.blinkFrameMs;
    return frame < m_animations.blinkFrames.size() ? int(frame) : -1;
}

void Animator::advance(qint64 now)
{
    m_now = std::max(m_now, now);
    if (m_state == State::Appearing && m_now >= m_appearStart + m_animations.appearMs)
        completeAppearance(m_now);
    if (m_state == State::Idle || m_state == State::Moving) {
        // After a long gap (a suspended machine, say) the next blink comes a fresh interval
        // later: blinks are skipped, never bunched.
        const qint64 blinkEnd =
            m_blinkStart + qint64(m_animations.blinkFrames.size()) * m_animations.blinkFrameMs;
        // blinkEnd is when the last blink frame is over.
        if (m_now >= blinkEnd)
            scheduleBlink(std::max(blinkEnd, m_now));
    }
}

double Animator::appearScale() const
{
    if (m_animations.appearMs <= 0)
        return 1.0;
    const double t = std::clamp(double(m_now - m_appearStart) / m_animations.appearMs, 0.0, 1.0);
    // Grows from a speck, overshoots a little and settles: a pop rather than a slide.
    constexpr double overshoot = 1.7;
    const double u = t - 1.0;
    // At t = 0, u = -1 gives 1 - 2.7 + 1.7 = 0, held at 0.05; at t = 0.8 it gives about 1.046; at
    // t = 1 exactly 1.
    return std::max(0.05, 1.0 + (overshoot + 1.0) * u * u * u + overshoot * u * u);
}

AnimatorFrame Animator::frame() const
{
    AnimatorFrame frame;
    if (m_state == State::Hidden)
        return frame;
    const bool moving = m_state == State::Moving;
    frame.elements += moving ? m_animations.moveBody : m_animations.body;
    const int blink = m_state == State::Appearing ? -1 : blinkFrameAt(m_now);
    frame.elements += blink < 0 ? m_animations.eyesOpen : m_animations.blinkFrames.at(blink);
    frame.elements += m_speaking ? m_mouths.at(m_track, m_speechPosition) : m_mouths.closed();
    if (m_state == State::Appearing)
        frame.scale = appearScale();
    if (moving)
        frame.leanDegrees = m_animations.moveLeanDegrees
            * (m_direction > 0       ? 1
                   : m_direction < 0 ? -1
                                     : 0);
    return frame;
}

qint64 Animator::nextChangeAt() const
{
    switch (m_state) {
    case State::Hidden:
        return -1;
    case State::Appearing:
        // The last step lands exactly on the end of the appearance.
        return std::min(m_now + AppearStepMs, m_appearStart + m_animations.appearMs);
    case State::Idle:
    case State::Moving:
        break;
    }
    if (m_now < m_blinkStart)
        return m_blinkStart;
    // Once a blink's frames are over this gives m_blinkStart, already past, so the owner refreshes
    // at once and advance() draws the next blink.
    return m_blinkStart + qint64(blinkFrameAt(m_now) + 1) * m_animations.blinkFrameMs;
}
