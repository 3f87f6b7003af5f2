// SPDX-License-Identifier: GPL-3.0-or-later
#include "speakerrelay.h"

// Stores the pointer as given; setting nullptr makes every later forwarding call below do nothing.
void SpeakerRelay::setTarget(Speaker *target)
{
    m_target = target;
}

Speaker *SpeakerRelay::target() const
{
    return m_target;
}

void SpeakerRelay::speak(const QString &text)
{
    // Each forwarding call checks the target first, so with no target in place the request is
    // silently dropped.
    if (m_target)
        m_target->speak(text);
}

void SpeakerRelay::moveTo(int x, int y, MoveSpeed speed)
{
    if (m_target)
        m_target->moveTo(x, y, speed);
}

void SpeakerRelay::stop()
{
    if (m_target)
        m_target->stop();
}
