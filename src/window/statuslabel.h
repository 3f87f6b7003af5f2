// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_STATUSLABEL_H
#define TALVORO_STATUSLABEL_H

#include <QLabel>

/**
 * @brief A hidden label holding a piece of the game's state, kept from assistive technology.
 *
 * One of them holds the expected answer: a screen reader that read it out would give the game
 * away, so these labels offer no name, text or value to accessibility clients.
 */
class StatusLabel : public QLabel
{
    Q_OBJECT
public:
    explicit StatusLabel(const QString &text, QWidget *parent = nullptr);
};

#endif
