// SPDX-License-Identifier: GPL-3.0-or-later
#include "program.h"
#include "randomsource.h"

#include <QtGlobal>

#include <cstdio>

// Without a display Qt would abort with a message about platform plugins; say it plainly.
static bool displayAvailable()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return true;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// Wayland does not let a program place its own windows, and the character moves about the
// screen; so where XWayland is there too, go through it unless the user chose a platform.
static void preferXWayland()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY")
        && qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

int main(int argc, char *argv[])
{
    if (!displayAvailable()) {
        std::fprintf(stderr, "talvoro: no display to show the window on (DISPLAY is not set).\n");
        return Program::ExitFailure;
    }
    preferXWayland();
    ClockSeededRandom random;
    return Program::main(argc, argv, random);
}
