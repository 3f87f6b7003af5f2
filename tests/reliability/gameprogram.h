// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_GAMEPROGRAM_H
#define TALVORO_GAMEPROGRAM_H

#include "failurereporter.h"
#include "program.h"
#include "randomsource.h"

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
 * @brief The program as a player starts it, in one test process.
 *
 * Only the character collection is handed in (the real agent control, or one with a faster
 * audio output); failures are recorded, and the status the program asks to end with is kept,
 * rather than ending the process.
 */
class GameProgram
{
public:
    // The program has not asked to end.
    static constexpr int Running = -1;

    explicit GameProgram(CharacterCollection &characters)
        : program(characters, random, reporter)
    {
        QObject::connect(&program, &Program::exitRequested, &program,
                         [this](int status) { exitStatus = status; });
    }

    template<typename T = QWidget *>
    T child(const QString &name) const
    {
        return window.findChild<T>(name);
    }
    QString text(const QString &label) const { return child<QLabel *>(label)->text(); }

    ClockSeededRandom random;
    RecordingReporter reporter;
    Program program;
    MainWindow &window = program.window();
    Startup &startup = program.startup();
    int exitStatus = Running;
};

#endif
