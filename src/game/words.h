// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_WORDS_H
#define TALVORO_WORDS_H

#include <QString>
#include <QStringList>

/**
 * @brief What the character says in a game, besides the numbers, the verdicts (VerdictTable)
 * and the lines of the buttons that only make it talk (SpokenCommands).
 */
namespace Words {

// Said once the character has appeared, before anything is clicked.
QStringList greeting();

QString start();
QString clickStartFirst();
QString correct();
QString incorrect();
QString noScore();
QString timeUp();

// The replies that follow a click or Enter at once: their sound is made ahead, so that the
// player hears them without delay.
QStringList saidAtOnce();

} // namespace Words

#endif
