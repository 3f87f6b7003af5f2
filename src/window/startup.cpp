// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup.h"

#include "applicationdirectory.h"
#include "character.h"
#include "failurereporter.h"
#include "mainwindow.h"
#include "randomsource.h"
#include "speakerrelay.h"
#include "words.h"

#include <QWindow>

Startup::Startup(MainWindow &window, CharacterCollection &characters, SpeakerRelay &speaker,
                 RandomSource &random, FailureReporter &reporter, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_characters(characters)
    , m_speaker(speaker)
    , m_random(random)
    , m_reporter(reporter)
    , m_applicationDirectory(::applicationDirectory())
{
    connect(&m_window, &MainWindow::failed, this, &Startup::fail);
    connect(&m_window, &MainWindow::placed, this, [this](const QRect &frame) {
        if (m_character)
            m_character->setAvoidRect(frame, m_window.controlsOnScreen());
    });
}

QString Startup::characterId()
{
    return QStringLiteral("Zindrel");
}

void Startup::setApplicationDirectory(const QString &dir)
{
    m_applicationDirectory = ::applicationDirectory(dir);
}

bool Startup::hasFailed() const
{
    return m_failed;
}

Character *Startup::character() const
{
    return m_character;
}

bool Startup::run()
{
    m_running = true;
    const QString id = characterId();
    QString error;
    if (!m_characters.load(id, id + QStringLiteral(".acs"), &error)) {
        fail(error);
        return false;
    }
    m_character = m_characters.character(id);
    if (!m_character) {
        fail(QStringLiteral("The character %1 was loaded but cannot be found.").arg(id));
        return false;
    }
    m_speaker.setTarget(m_character);
    // Where the window will first appear; corrected once it is shown.
    m_character->setAvoidRect(m_window.frameGeometry(), m_window.controlsOnScreen());
    if (!m_character->show(false, &error)
        || !m_character->setLanguageId(Character::UnitedStatesEnglish, &error)) {
        fail(error);
        return false;
    }
    // Queued, not waited for: the character goes on speaking while the window is prepared and
    // after it is shown.
    for (const QString &line : Words::greeting())
        m_character->speak(line);
    for (const QString &reply : Words::saidAtOnce())
        m_character->prepare(reply);

    // The level pictures come from the application directory too, so it must be in place
    // before level 1 is selected.
    m_window.setApplicationDirectory(m_applicationDirectory);
    m_window.selectOption(1);
    if (m_failed)
        return false;
    m_random.seedFromClock();
    if (!m_window.loadBackground(QStringLiteral("back.jpg")))
        return false;
    if (!m_window.loadPicture(QStringLiteral("f1.jpg")))
        return false;
    m_running = false;
    return !m_failed;
}

void Startup::fail(const QString &message)
{
    if (m_failed)
        return;
    m_failed = true;
    // Nothing must go on talking or stay on screen while the player reads why the game ends.
    if (m_character) {
        m_character->stop();
        if (QWindow *window = m_character->window())
            window->hide();
    }
    m_window.hide();
    m_reporter.report(message);
    if (!m_running)
        Q_EMIT exitRequested(ExitFailure);
}
