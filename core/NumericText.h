// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Stored switches are compared as numbers: "5", "05" and " 5 " all equal 5,
// and text that is no number equals nothing.
inline bool equalsNumber(const QString& text, double number)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && value == number;
}
