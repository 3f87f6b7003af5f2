// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup.h"

#include "applicationdirectory.h"
#include "character.h"
#include "failurereporter.h"
#include "mainwindow.h"
#include "randomsource.h"
#include "speakerrelay.h"
#include "words.h"

#include <QEvent>
#include <QTimer>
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

void Startup::greetOnceShown()
{
    // The voice works on another thread, but on a small machine it would still take the cores
    // from the display server while it maps the window: the greeting waits for the window,
    // which it outlasts anyway (the character takes longer to appear than its voice to
    // synthesise it). A window that is never exposed (started on another workspace) is not
    // waited for long.
    if (QWindow *handle = m_window.windowHandle())
        handle->installEventFilter(this);
    QTimer::singleShot(GreetingWaitMs, this, &Startup::greet);
}

bool Startup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched == m_window.windowHandle()
        && m_window.windowHandle()->isExposed()) {
        // After this expose has been handled: the first frame goes out first.
        QTimer::singleShot(0, this, &Startup::greet);
    }
    return QObject::eventFilter(watched, event);
}

void Startup::greet()
{
    if (m_greeted || m_failed || !m_character)
        return;
    m_greeted = true;
    if (QWindow *handle = m_window.windowHandle())
        handle->removeEventFilter(this);
    for (const QString &line : Words::greeting())
        m_character->speak(line);
    for (const QString &reply : Words::saidAtOnce())
        m_character->prepare(reply);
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
