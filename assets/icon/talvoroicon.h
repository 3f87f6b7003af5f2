// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_TALVOROICON_H
#define TALVORO_TALVOROICON_H

#include <QIcon>

// The program's icon, for the window and the task bar: the pixel images at 16 and 32
// pixels, renders of the drawing above that.
QIcon talvoroIcon();

#endif // TALVORO_TALVOROICON_H
