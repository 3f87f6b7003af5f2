// SPDX-License-Identifier: GPL-3.0-or-later
#include "statetext.h"

#include <QtNumeric>

#include <cmath>
#include <cstdint>
#include <limits>

QString StateText::fromNumber(int value)
{
    return QString::number(value);
}

int StateText::toNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !qIsFinite(value))
        return 0;
    // Bound before converting: casting an out-of-range double to an integer is undefined.
    constexpr double low = std::numeric_limits<std::int16_t>::min();
    constexpr double high = std::numeric_limits<std::int16_t>::max();
    return static_cast<int>(std::round(qBound(low, value, high)));
}
