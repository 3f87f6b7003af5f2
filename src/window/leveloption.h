// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_LEVELOPTION_H
#define TALVORO_LEVELOPTION_H

#include <QRadioButton>

/**
 * @brief A level option button that stays a Tab stop of its own.
 *
 * Qt gives an exclusive group a single Tab stop, the button that last had the focus; the
 * window's Tab order visits every enabled level instead.
 */
class LevelOption : public QRadioButton
{
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

protected:
    void focusInEvent(QFocusEvent *event) override;
};

#endif
