// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_PASSWORDS_H
#define TALVORO_PASSWORDS_H

#include <QString>

/** @brief The words the password box accepts and what each one gives. */
class Passwords
{
public:
    struct Entry
    {
        QString password;
        // The prize picture it puts under the covers; empty for the word that unlocks every level.
        QString prizePicture;
    };

    // The entry whose word equals text as a whole, case-sensitive text: nothing is trimmed, so
    // " zep" and "Zep" match nothing. nullptr when no word matches.
    static const Entry *find(const QString &text);
};

#endif
