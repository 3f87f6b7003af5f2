// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_VOICESETTINGS_H
#define TALVORO_VOICESETTINGS_H

#include <QString>

/** @brief How a character sounds. */
struct VoiceSettings
{
    // The one voice built into the game: Synthesiser speaks it, and no other loads.
    static constexpr QLatin1String BuiltInVoice{ "cmu_us_slt" };

    QString voice = BuiltInVoice;
    double rate = 1.0;  // 1.0 is the voice's own speed; 1.2 is 20 % faster
    double pitch = 0.0; // mean pitch in Hz; 0 keeps the voice's own
};

#endif
