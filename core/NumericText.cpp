// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumericText.h"

#include <QRegularExpression>
#include <algorithm>

int leadingNumber(const QString& text)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*([-+]?\\d+)"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qlonglong value = match.captured(1).toLongLong(&ok);
    if (!ok) // more digits than any bar holds
        return match.captured(1).startsWith(QLatin1Char('-')) ? -1'000'000 : 1'000'000;
    return static_cast<int>(std::clamp<qlonglong>(value, -1'000'000, 1'000'000));
}
