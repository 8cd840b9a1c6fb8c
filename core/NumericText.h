// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <limits>
#include <optional>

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

// The whole number the text is, blanks around it aside: an optional sign and
// decimal digits, nothing else. "1,024", "1 024", "2e3", "2GB", "1.5" and ""
// are none. Digits beyond what 64 bits hold read as the largest (or, with a
// minus, the smallest) such number: still a number, only out of any range.
std::optional<qint64> wholeNumber(QStringView text);

// How a setting that holds a whole number is read. Text that is wholly a
// number from `lowest` to `highest` is held within `least` to `most`;
// anything else is `fallback`.
struct NumberRule {
    // For a rule that takes every number the text may say.
    static constexpr qint64 AnyLowest = std::numeric_limits<qint64>::min();
    static constexpr qint64 AnyHighest = std::numeric_limits<qint64>::max();

    qint64 lowest;
    qint64 highest;
    int least;
    int most;
    int fallback;

    struct Reading {
        int value;
        bool asWritten; // false: the text said something else, or nothing
    };
    Reading read(QStringView text) const;
};
