// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvoroicon.h"

QIcon talvoroIcon()
{
    // One file per size: talvoro.ico also holds a two-colour 32-pixel image, which a
    // QIcon could pick in place of the colour one of the same size. The sizes a window
    // manager draws a window's icon at: every size is decoded and sent to the display server
    // before the window first appears, and launchers take the large ones from the installed
    // icon theme.
    QIcon icon;
    for (const int size : { 16, 32, 48, 64 })
        icon.addFile(QStringLiteral(":/icons/talvoro-%1.png").arg(size), QSize(size, size));
    return icon;
}
