// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SILENTACCESSIBLE_H
#define TALVORO_SILENTACCESSIBLE_H

class QWidget;

/**
 * @brief Keeps a widget's text away from assistive technology.
 *
 * For the hidden labels that hold the game's state: one of them holds the expected answer, and
 * a screen reader that read it out would give the game away.
 */
class SilentAccessible
{
public:
    static void apply(QWidget *widget);
    static bool isApplied(const QWidget *widget);
};

#endif
