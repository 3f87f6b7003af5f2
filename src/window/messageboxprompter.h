// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_MESSAGEBOXPROMPTER_H
#define TALVORO_MESSAGEBOXPROMPTER_H

#include "prompter.h"

class QWidget;

/** @brief Shows the player a message in a modal box with a single OK button. */
class MessageBoxPrompter : public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget *parent = nullptr);
    void setParent(QWidget *parent);
    void showMessage(const QString &text) override;

private:
    QWidget *m_parent;
};

#endif
