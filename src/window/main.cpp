// SPDX-License-Identifier: GPL-3.0-or-later
#include "agent.h"
#include "drill.h"
#include "mainwindow.h"
#include "messageboxprompter.h"
#include "messageboxreporter.h"
#include "randomsource.h"
#include "sinkaudiooutput.h"
#include "speakerrelay.h"
#include "spokencommands.h"
#include "startup.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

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

// Builds the program, runs it and takes it down again; the exit status.
static int play(QApplication &app)
{
    AgentControl agent;
    SpeakerRelay speaker;
    ClockSeededRandom random;
    MessageBoxPrompter prompter;
    MessageBoxReporter reporter;
    Drill drill(speaker, random, prompter);
    SpokenCommands commands(speaker);
    MainWindow window(drill, commands);
    prompter.setParent(&window);
    Startup startup(window, agent.characters(), speaker, random, reporter);
    QObject::connect(&agent, &AgentControl::failed, &startup, &Startup::fail);
    QObject::connect(&window, &MainWindow::closed, &app, &QCoreApplication::quit);
    QObject::connect(&commands, &SpokenCommands::exitRequested, &app, &QCoreApplication::exit);
    QObject::connect(&startup, &Startup::exitRequested, &app, &QCoreApplication::exit);

    if (!startup.run())
        return Startup::ExitFailure;
#ifdef TALVORO_TEST_HOOKS
    // Only the end-to-end tests' own build gets here: they must know which numbers will come.
    // Start-up has seeded from the clock already, and nothing has been drawn yet.
    if (const qsizetype at = QApplication::arguments().indexOf(QStringLiteral("--test-seed"));
        at >= 0 && at + 1 < QApplication::arguments().size())
        random.seed(QApplication::arguments().at(at + 1).toULongLong());
#endif
    window.show();
    return app.exec();
}

int main(int argc, char *argv[])
{
    if (!displayAvailable()) {
        std::fprintf(stderr, "talvoro: no display to show the window on (DISPLAY is not set).\n");
        return Startup::ExitFailure;
    }
    preferXWayland();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvoro"));
    // The character's own window must not keep the program alive once the main window is gone.
    QApplication::setQuitOnLastWindowClosed(false);

    const int status = play(app);
    if (SinkAudioOutput::leftAThreadBehind()) {
        // Qt's sound server connection would be torn down under that thread, which aborts.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
