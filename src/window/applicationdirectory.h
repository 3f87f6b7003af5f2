// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_APPLICATIONDIRECTORY_H
#define TALVORO_APPLICATIONDIRECTORY_H

#include <QString>

// The directory that picture files are read from: dir with the platform's separator appended
// when it does not already end in one (a root directory keeps its single separator).
QString applicationDirectory(const QString &dir);

// The same for the directory of the running executable.
QString applicationDirectory();

#endif
