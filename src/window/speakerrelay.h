// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SPEAKERRELAY_H
#define TALVORO_SPEAKERRELAY_H

#include "speaker.h"

/**
 * @brief Passes every request on to the speaker in place, which start-up sets.
 *
 * The drill and the spoken commands are built before the character is loaded, so they are
 * handed this relay, and start-up puts the loaded character behind it.
 */
class SpeakerRelay : public Speaker
{
public:
    void setTarget(Speaker *target);
    Speaker *target() const;

    // Requests made while no character is in place are dropped: only a failed start-up leaves
    // it empty, and then nothing is left to say.
    void speak(const QString &text) override;
    void moveTo(int x, int y, MoveSpeed speed) override;
    void stop() override;

private:
    Speaker *m_target = nullptr;
};

#endif
