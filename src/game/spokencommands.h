// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SPOKENCOMMANDS_H
#define TALVORO_SPOKENCOMMANDS_H

#include <QObject>
#include <QStringList>

class Speaker;

/** @brief The buttons that only make the character talk or be quiet, and the one that quits. */
class SpokenCommands : public QObject
{
    Q_OBJECT
public:
    explicit SpokenCommands(Speaker &speaker, QObject *parent = nullptr);

    static QStringList howToPlayLines();
    static QStringList aboutLines();

public Q_SLOTS:
    // Queued behind whatever is still being said: nothing is stopped first.
    void howToPlay();
    void about();
    void shutUp();
    // The text exactly as given, even when it is empty.
    void readAloud(const QString &text);
    // Asks for the program to end at once; speech still queued is not waited for.
    void exit();

Q_SIGNALS:
    void exitRequested(int status);

private:
    Speaker &m_speaker;
};

#endif
