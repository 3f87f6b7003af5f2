// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_STARTUP_H
#define TALVORO_STARTUP_H

#include <QObject>
#include <QString>

class Character;
class CharacterCollection;
class FailureReporter;
class MainWindow;
class RandomSource;
class SpeakerRelay;

/**
 * @brief Prepares the window before it is first shown, and ends the program when anything fails.
 *
 * run() loads the character, has it greet the player, selects level 1, seeds the random source
 * and loads the two pictures. A failure then or later (a picture, the character) silences and
 * hides the character, reports the failure and ends the program with status 1.
 */
class Startup : public QObject
{
    Q_OBJECT
public:
    static constexpr int ExitFailure = 1;

    Startup(MainWindow &window, CharacterCollection &characters, SpeakerRelay &speaker,
            RandomSource &random, FailureReporter &reporter, QObject *parent = nullptr);

    static QString characterId();

    // The directory the pictures are read from; by default the executable's.
    void setApplicationDirectory(const QString &dir);

    // False when a step failed: the failure has been reported, and the window must not be shown.
    bool run();
    bool hasFailed() const;
    Character *character() const;

public Q_SLOTS:
    // Ends the program for this reason; only the first failure is reported.
    void fail(const QString &message);

Q_SIGNALS:
    // A failure after start-up: the event loop must end with this status.
    void exitRequested(int status);

private:
    MainWindow &m_window;
    CharacterCollection &m_characters;
    SpeakerRelay &m_speaker;
    RandomSource &m_random;
    FailureReporter &m_reporter;
    QString m_applicationDirectory;
    Character *m_character = nullptr;
    bool m_running = false;
    bool m_failed = false;
};

#endif
