// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumericText.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

// The pattern allows leading blanks and one sign, so "  -7px" reads as -7.
int leadingNumber(const QString& text)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*([-+]?\\d+)"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qlonglong value = match.captured(1).toLongLong(&ok);
    // The pattern guarantees digits, so toLongLong fails only on overflow; the sign then picks the
    // bound.
    if (!ok) // more digits than any bar holds
        return match.captured(1).startsWith(QLatin1Char('-')) ? -1'000'000 : 1'000'000;
    return static_cast<int>(std::clamp<qlonglong>(value, -1'000'000, 1'000'000));
}

std::optional<qint64> wholeNumber(QStringView text)
{
    text = text.trimmed();
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+')))
        text = text.sliced(1);
    // A lone sign, or blanks alone, is no number.
    if (text.isEmpty())
        return std::nullopt;
    // Counted towards the sign's own end, so the smallest number is read too.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    bool saturated = false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        // Once saturated, later characters are still checked, so "99999999999999999999x" is none.
        if (saturated)
            continue;
        const int digit = c.unicode() - '0';
        // This checks before multiplying. Positive example: value 922337203685477580 with digit 8
        // exceeds (max-8)/10 and saturates, while digit 7 passes and gives exactly max. Negative
        // digits are subtracted, so min is reached without overflow.
        if (negative ? value < (lowest + digit) / 10 : value > (highest - digit) / 10) {
            value = negative ? lowest : highest;
            saturated = true;
            continue;
        }
        value = value * 10 + (negative ? -digit : digit);
    }
    return value;
}

// With least 1 and most 10, "15" reads as 10 with asWritten false; "abc" or a number outside
// lowest..highest reads as fallback.
NumberRule::Reading NumberRule::read(QStringView text) const
{
    const std::optional<qint64> number = wholeNumber(text);
    if (!number || *number < lowest || *number > highest)
        return {fallback, false};
    const auto held = static_cast<int>(std::clamp<qint64>(*number, least, most));
    return {held, held == *number};
}
