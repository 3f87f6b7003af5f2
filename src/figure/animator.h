// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_ANIMATOR_H
#define TALVORO_ANIMATOR_H

#include "characteranimations.h"
#include "mouthshapes.h"
#include "phoneme.h"

#include <QRandomGenerator>
#include <QStringList>

/** @brief One picture of the character: the elements to paint, bottom first, and their pose. */
struct AnimatorFrame
{
    QStringList elements;
    double scale = 1.0;       // about the middle of the bottom edge
    double leanDegrees = 0.0; // about the middle of the art
    bool operator==(const AnimatorFrame &) const = default;
};

/**
 * @brief Turns the character's state and the time into what to paint.
 *
 * Holds no timer: the owner tells it the time (milliseconds on any steady clock) and asks
 * when the picture next changes by itself.
 */
class Animator
{
public:
    enum class State { Hidden, Appearing, Idle, Moving };

    Animator(const CharacterAnimations &animations, quint32 seed);

    State state() const { return m_state; }
    bool isSpeaking() const { return m_speaking; }

    // Starts the appear animation at now; fast skips it.
    void appear(qint64 now, bool fast);
    // Ends an appear animation where it stands.
    void completeAppearance(qint64 now);
    // direction < 0 heads left, > 0 right, 0 straight up or down.
    void startMoving(qint64 now, int direction);
    void stopMoving(qint64 now);

    void beginSpeech(const PhonemeTrack &track);
    void setSpeechPosition(int ms);
    void endSpeech();

    // Moves the clock on to now (never backwards); ends the appearance when its time is up.
    void advance(qint64 now);
    AnimatorFrame frame() const;
    // When the picture next changes with no call from outside, or -1 when it stays.
    qint64 nextChangeAt() const;

    // Steps of the appear animation, at most this far apart.
    static constexpr int AppearStepMs = 33;

private:
    void scheduleBlink(qint64 from);
    int blinkFrameAt(qint64 now) const;
    double appearScale() const;

    CharacterAnimations m_animations;
    MouthShapes m_mouths;
    QRandomGenerator m_random;
    State m_state = State::Hidden;
    qint64 m_now = 0;
    qint64 m_appearStart = 0;
    qint64 m_blinkStart = 0;
    int m_direction = 0;
    bool m_speaking = false;
    PhonemeTrack m_track;
    int m_speechPosition = 0;
};

#endif
