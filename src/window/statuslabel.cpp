// SPDX-License-Identifier: GPL-3.0-or-later
#include "statuslabel.h"

#include <QAccessibleWidget>

// A plain widget interface takes its name from accessibleName() only, which stays empty,
// where a label's own interface would offer its text.
static QAccessibleInterface *silentInterface(const QString &className, QObject *object)
{
    if (className != QLatin1String("StatusLabel") || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::NoRole);
}

StatusLabel::StatusLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(silentInterface);
        return true;
    }();
    Q_UNUSED(installed);
    setVisible(false);
}
