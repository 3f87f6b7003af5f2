// SPDX-License-Identifier: GPL-3.0-or-later
#include "spokencommands.h"

#include "speaker.h"

SpokenCommands::SpokenCommands(Speaker &speaker, QObject *parent)
    : QObject(parent)
    , m_speaker(speaker)
{ }

// These are static so the lines can be read without a Speaker; howToPlay() speaks exactly these,
// in this order.
QStringList SpokenCommands::howToPlayLines()
{
    return { QStringLiteral("When I say something"), QStringLiteral("You have to type it"),
             QStringLiteral("And Press Enter"), QStringLiteral("That's all") };
}

QStringList SpokenCommands::aboutLines()
{
    // The blank after the name is part of the line as it is spoken.
    return { QStringLiteral("I think only two guy did"),
             QStringLiteral("The first one is Quembly "), QStringLiteral("and ..."),
             QStringLiteral("Let me think"), QStringLiteral("How could I forgot?") };
}

void SpokenCommands::howToPlay()
{
    // Each line goes to the Speaker as its own speak() call, in list order, rather than joined
    // into one text.
    for (const QString &line : howToPlayLines())
        m_speaker.speak(line);
}

void SpokenCommands::about()
{
    for (const QString &line : aboutLines())
        m_speaker.speak(line);
}

void SpokenCommands::shutUp()
{
    // This only passes the stop to the Speaker; what is silenced is decided by its stop().
    m_speaker.stop();
}

void SpokenCommands::readAloud(const QString &text)
{
    m_speaker.speak(text);
}

void SpokenCommands::exit()
{
    // The status is always 0. Nothing here ends the program: that is left to whatever is connected
    // to exitRequested.
    Q_EMIT exitRequested(0);
}
