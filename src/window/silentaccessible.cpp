// SPDX-License-Identifier: GPL-3.0-or-later
#include "silentaccessible.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

static const char SilentProperty[] = "talvoroSilentAccessible";

// A plain widget interface, which takes its name from accessibleName() only (left empty here)
// instead of from the label's text as the label's own interface would.
static QAccessibleInterface *silentFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType() || !object->property(SilentProperty).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::NoRole);
}

void SilentAccessible::apply(QWidget *widget)
{
    static const bool installed = [] {
        QAccessible::installFactory(silentFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(SilentProperty, true);
    widget->setAccessibleName(QString());
    widget->setAccessibleDescription(QString());
}

bool SilentAccessible::isApplied(const QWidget *widget)
{
    return widget->property(SilentProperty).toBool();
}
