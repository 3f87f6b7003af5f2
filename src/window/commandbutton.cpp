// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandbutton.h"

#include <QKeyEvent>

CommandButton::CommandButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    // Enter in a text box must not press a button for the player.
    setAutoDefault(false);
    setDefault(false);
}

void CommandButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QPushButton::keyPressEvent(event);
        return;
    }
    // A held key clicks once, as a held Space does. Its repeats are taken here too, so that
    // they do not travel on to the window.
    if (!event->isAutoRepeat())
        click();
    event->accept();
}
