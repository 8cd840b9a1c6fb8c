// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>

// A pause in milliseconds as seconds: at least one digit before the decimal
// separator, always two after (1000 -> "1.00", 250 -> "0.25").
inline QString pauseText(int pauseMs, const QLocale& locale = QLocale())
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(pauseMs / 1000.0, 'f', 2);
}
