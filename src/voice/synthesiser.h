// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SYNTHESISER_H
#define TALVORO_SYNTHESISER_H

#include "speechclip.h"
#include "voicesettings.h"

#include <QString>

/**
 * @brief Speaks words into memory with flite, trimmed of its long leading and trailing pauses.
 *
 * flite keeps global state, so every call is serialised; it may be called from any thread.
 * It blocks for tens of milliseconds: never call it on the UI thread.
 */
class Synthesiser
{
public:
    // Silence kept before the first audible sound and after the last sound of a clip.
    static constexpr int LeadMs = 5;
    static constexpr int TailMs = 40;

    // Whether the voice of that name is built in.
    static bool hasVoice(const QString &name);
    // Words as TextNormaliser gives them; an empty text gives an empty clip.
    static SpeechClip synthesise(const QString &words, const VoiceSettings &settings);
};

#endif
