// SPDX-License-Identifier: GPL-3.0-or-later
#include "applicationdirectory.h"

#include <QCoreApplication>
#include <QDir>

QString applicationDirectory(const QString &dir)
{
    const QString native = QDir::toNativeSeparators(dir);
    const QChar separator = QDir::separator();
    // On Unix a root '/' already ends in the separator and comes back unchanged, while '/opt/game'
    // becomes '/opt/game/'.
    return native.endsWith(separator) ? native : native + separator;
}

QString applicationDirectory()
{
    return applicationDirectory(QCoreApplication::applicationDirPath());
}
