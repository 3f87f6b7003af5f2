// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_PROGRAM_H
#define TALVORO_PROGRAM_H

#include "drill.h"
#include "mainwindow.h"
#include "messageboxprompter.h"
#include "speakerrelay.h"
#include "spokencommands.h"
#include "startup.h"

#include <QObject>

#include <functional>
#include <memory>

class CharacterCollection;
class FailureReporter;
class Prompter;
class RandomSource;

/**
 * @brief The whole game put together: the drill, the spoken commands, the window, start-up,
 * what ends the program, and every connection between them.
 *
 * It takes from outside only what differs between the program a player starts, its tests and
 * its benchmarks: the characters, the random numbers, how a fatal failure is reported and how
 * a message is shown (a message box over the window unless another is given).
 */
class Program : public QObject
{
    Q_OBJECT
public:
    static constexpr int ExitFailure = Startup::ExitFailure;

    Program(CharacterCollection &characters, RandomSource &random, FailureReporter &reporter,
            Prompter *prompter = nullptr, QObject *parent = nullptr);
    ~Program() override;

    // Runs start-up and, when it succeeded, shows the window. False when it failed: the
    // failure has been reported and the window was never shown.
    bool start();

    // Makes the characters once the application exists.
    using CharacterMaker = std::function<std::unique_ptr<CharacterCollection>()>;

    // Makes the application, builds the program on the characters made (by default the real
    // ones, with their sound), runs it until it asks to end and takes it down; the process's
    // exit status.
    static int main(int &argc, char **argv, RandomSource &random,
                    const CharacterMaker &makeCharacters = {});

    Drill &drill() { return m_drill; }
    SpokenCommands &commands() { return m_commands; }
    MainWindow &window() { return m_window; }
    Startup &startup() { return m_startup; }
    // Where the drill's and the commands' requests go: the character, once loaded.
    SpeakerRelay &speaker() { return m_speaker; }
    // The loaded character, once start-up has got that far.
    Character *character() const { return m_startup.character(); }

Q_SIGNALS:
    // The event loop must end with this status: 0 when the player closed the window or chose
    // to leave, ExitFailure after a fatal failure.
    void exitRequested(int status);

private:
    // Used unless another prompter is given.
    MessageBoxPrompter m_messageBoxes;
    SpeakerRelay m_speaker;
    Drill m_drill;
    SpokenCommands m_commands;
    MainWindow m_window;
    Startup m_startup;
};

#endif
