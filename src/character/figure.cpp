// SPDX-License-Identifier: GPL-3.0-or-later
#include "figure.h"

#include "animatedfigure.h"
#include "characterfile.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>

Figure::~Figure() = default;

// Returns null, with a message in *error when error is given, if the application cannot show
// windows or the character has no art; otherwise an AnimatedFigure.
std::unique_ptr<Figure> Figure::create(const CharacterFile &file, QString *error)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (error)
            *error = QStringLiteral("The character \"%1\" needs a graphical application to be "
                                    "shown in")
                         .arg(file.identifier());
        return nullptr;
    }
    if (file.svg().isEmpty()) {
        if (error)
            *error = QStringLiteral("The character \"%1\" has no art").arg(file.identifier());
        return nullptr;
    }
    // Shared so the lambda's copy keeps the timer alive as long as the figure holds the clock;
    // elapsed milliseconds count from here, and the random seed is drawn once per figure.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return std::make_unique<AnimatedFigure>(
        file, [clock] { return clock->elapsed(); }, QRandomGenerator::global()->generate());
}
