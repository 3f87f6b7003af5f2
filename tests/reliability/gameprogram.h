// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_GAMEPROGRAM_H
#define TALVORO_GAMEPROGRAM_H

#include "agent.h"
#include "drill.h"
#include "failurereporter.h"
#include "mainwindow.h"
#include "messageboxprompter.h"
#include "randomsource.h"
#include "speakerrelay.h"
#include "spokencommands.h"
#include "startup.h"

#include <QLabel>
#include <QStringList>

#include <cstdio>

/** @brief Keeps every fatal failure instead of ending the process, and echoes it to stderr. */
class RecordingReporter : public FailureReporter
{
public:
    void report(const QString &message) override
    {
        std::fprintf(stderr, "talvoro: %s\n", qUtf8Printable(message));
        messages << message;
    }
    QStringList messages;
};

/**
 * @brief The program's objects, wired as the real program wires them, in one test process.
 *
 * Only the character collection is handed in (the real agent control, or one with a faster
 * audio output), and failures are recorded rather than ending the process.
 */
class GameProgram
{
public:
    explicit GameProgram(CharacterCollection &characters)
        : drill(speaker, random, prompter)
        , commands(speaker)
        , window(drill, commands)
        , startup(window, characters, speaker, random, reporter)
    {
        prompter.setParent(&window);
    }

    template<typename T = QWidget *>
    T child(const QString &name) const
    {
        return window.findChild<T>(name);
    }
    QString text(const QString &label) const { return child<QLabel *>(label)->text(); }

    SpeakerRelay speaker;
    ClockSeededRandom random;
    MessageBoxPrompter prompter;
    RecordingReporter reporter;
    Drill drill;
    SpokenCommands commands;
    MainWindow window;
    Startup startup;
};

#endif
