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

// A stored number read as the leading integer of the text ("12abc" is 12);
// text with no leading number reads as 0, and the value is held within
// -1000000 to 1000000.
int leadingNumber(const QString& text);
