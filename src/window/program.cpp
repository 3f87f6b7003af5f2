// SPDX-License-Identifier: GPL-3.0-or-later
#include "program.h"

#include "agent.h"
#include "messageboxreporter.h"

#include <QApplication>

Program::Program(CharacterCollection &characters, RandomSource &random, FailureReporter &reporter,
                 Prompter *prompter, QObject *parent)
    : QObject(parent)
    , m_drill(m_speaker, random, prompter ? *prompter : m_messageBoxes)
    , m_commands(m_speaker)
    , m_window(m_drill, m_commands)
    , m_startup(m_window, characters, m_speaker, random, reporter)
{
    m_messageBoxes.setParent(&m_window);
    connect(&characters, &CharacterCollection::failed, &m_startup, &Startup::fail);
    connect(&m_startup, &Startup::exitRequested, this, &Program::exitRequested);
    connect(&m_commands, &SpokenCommands::exitRequested, this, &Program::exitRequested);
    connect(&m_window, &MainWindow::closed, this, [this] { Q_EMIT exitRequested(0); });
}

Program::~Program() = default;

bool Program::start()
{
    if (!m_startup.run())
        return false;
    m_window.show();
    return true;
}

// Builds the program, runs it and takes it down again; the exit status.
static int play(RandomSource &random, CharacterCollection &characters)
{
    MessageBoxReporter reporter;
    Program program(characters, random, reporter);
    QObject::connect(&program, &Program::exitRequested, qApp, &QCoreApplication::exit);
    if (!program.start())
        return Program::ExitFailure;
    return QApplication::exec();
}

int Program::main(int &argc, char **argv, RandomSource &random,
                  const CharacterMaker &makeCharacters)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvoro"));
    // The desktop entry's id: Wayland compositors take it for the window's app id, and the sound
    // server for the sound's, which is how the desktop finds the game's name and icon.
    QApplication::setDesktopFileName(QStringLiteral("org.talvoro.Talvoro"));
    // The character's own window must not keep the program alive once the main window is gone.
    QApplication::setQuitOnLastWindowClosed(false);

    const std::unique_ptr<CharacterCollection> characters =
        makeCharacters ? makeCharacters() : std::make_unique<AgentControl>();
    return play(random, *characters);
}
