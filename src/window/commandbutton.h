// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_COMMANDBUTTON_H
#define TALVORO_COMMANDBUTTON_H

#include <QPushButton>

/**
 * @brief A push button that Enter presses as well as Space, while it never becomes a default
 * button.
 *
 * Qt presses a focused button with Enter only when the button is a default or auto-default one,
 * and such a button would also take Enter from the text boxes whenever it sits in a dialog. The
 * window's buttons stay plain and handle Enter themselves instead.
 */
class CommandButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CommandButton(const QString &text, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

#endif
