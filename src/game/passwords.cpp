// SPDX-License-Identifier: GPL-3.0-or-later
#include "passwords.h"

#include <QList>

// The list is built once, on the first call, and never changed, so the pointer this returns stays
// valid for the rest of the run.
const Passwords::Entry *Passwords::find(const QString &text)
{
    static const QList<Entry> table = {
        { QStringLiteral("zep"), QString() },
        { QStringLiteral("moru"), QStringLiteral("p1.jpg") },
        { QStringLiteral("dravo"), QStringLiteral("p2.jpg") },
        { QStringLiteral("tulvoni"), QStringLiteral("p3.jpg") },
        { QStringLiteral("garpu"), QStringLiteral("p4.jpg") },
    };
    // The words are scanned in table order. No two words are alike, so the first match is the only
    // one.
    for (const Entry &entry : table) {
        if (entry.password == text)
            return &entry;
    }
    return nullptr;
}
