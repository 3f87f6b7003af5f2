// SPDX-License-Identifier: GPL-3.0-or-later
#include "leveloption.h"

#include <QButtonGroup>

void LevelOption::focusInEvent(QFocusEvent *event)
{
    QRadioButton::focusInEvent(event);
    // The base class has just taken Tab focus from the other buttons of the group.
    if (QButtonGroup *buttons = group()) {
        for (QAbstractButton *button : buttons->buttons())
            button->setFocusPolicy(Qt::StrongFocus);
    }
}
