// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SOUNDIDENTITY_H
#define TALVORO_SOUNDIDENTITY_H

#include <QString>

/**
 * @brief Who plays and what: how the desktop's volume mixer shows the sound and what the sound
 * server remembers it by (its volume, the output the player chose for it).
 */
struct SoundIdentity
{
    QString applicationName; // shown in the mixer
    QString applicationId;   // the desktop file's id, without ".desktop"
    QString iconName;        // an icon of the icon theme
    QString role;            // what kind of sound: "game", "music", "event", …
    QString mediaName;       // what plays, as the mixer names the stream
};

#endif
