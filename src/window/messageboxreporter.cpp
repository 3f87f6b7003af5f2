// SPDX-License-Identifier: GPL-3.0-or-later
#include "messageboxreporter.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QString>

#include <cstdio>

void MessageBoxReporter::report(const QString &message)
{
    // stderr first: it is the one channel that works whatever state the display is in.
    std::fprintf(stderr, "talvoro: %s\n", qUtf8Printable(message));
    std::fflush(stderr);

    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Talvoro"), message, QMessageBox::Ok);
    box.exec();
}
