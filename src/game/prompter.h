// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_PROMPTER_H
#define TALVORO_PROMPTER_H

class QString;

/** @brief Shows the player a message and returns once the player has closed it. */
class Prompter
{
public:
    virtual ~Prompter() = default;
    virtual void showMessage(const QString &text) = 0;
};

#endif
