// SPDX-License-Identifier: GPL-3.0-or-later
#include "messageboxprompter.h"

#include <QMessageBox>

MessageBoxPrompter::MessageBoxPrompter(QWidget *parent)
    : m_parent(parent)
{ }

void MessageBoxPrompter::setParent(QWidget *parent)
{
    m_parent = parent;
}

void MessageBoxPrompter::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Talvoro"), text, QMessageBox::Ok,
                    m_parent);
    // Escape and the title bar's close button answer OK too: there is nothing else to answer.
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}
