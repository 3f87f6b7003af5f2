// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_STATETEXT_H
#define TALVORO_STATETEXT_H

#include <QString>

/**
 * @brief Numbers as the status labels hold them: plain decimal text, read back as a 16-bit value.
 */
class StateText
{
public:
    // Plain decimal: no spaces, no sign for positive numbers, no leading zeros.
    static QString fromNumber(int value);

    // The numeric value of the text, rounded half away from zero and bounded to -32768..32767.
    // A text that is not a number ("", "abc", "nan", "inf") reads as 0; the drill only ever
    // writes numbers, so this never decides a game, but nothing read back is undefined.
    static int toNumber(const QString &text);
};

#endif
