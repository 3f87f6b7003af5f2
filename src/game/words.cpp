// SPDX-License-Identifier: GPL-3.0-or-later
#include "words.h"

QStringList Words::greeting()
{
    // There are eight lines, spoken in this order, with their spellings and capitals as the
    // character's voice keeps them.
    return {
        QStringLiteral("Hello"),
        QStringLiteral("I've got 10 piece of black paper which cover a picture"),
        QStringLiteral("What ?"),
        QStringLiteral("Picture about what?"),
        QStringLiteral("even I don't know"),
        QStringLiteral("But I'm sure It's a great stuff"),
        QStringLiteral("1 point per 1 piece ok?"),
        QStringLiteral("Please click Start buttom to begin"),
    };
}

QString Words::start()
{
    return QStringLiteral("Start");
}

QString Words::clickStartFirst()
{
    return QStringLiteral("You have to click start to begin");
}

QString Words::correct()
{
    return QStringLiteral("Correct");
}

QString Words::incorrect()
{
    return QStringLiteral("Incorrect");
}

QString Words::noScore()
{
    return QStringLiteral("No score");
}

QString Words::timeUp()
{
    return QStringLiteral("time up");
}

QStringList Words::saidAtOnce()
{
    // The list is built from the functions above, so changing a reply's text there changes it here
    // too. clickStartFirst() and the greeting are not among them.
    return { start(), correct(), incorrect(), noScore(), timeUp() };
}
