// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QTime>
#include <QTimeZone>

// The nightly hours in which neither a programme nor a lesson sounds. They
// may cross midnight; `from` equal to `to` is no quiet at all.
struct QuietHours {
    bool on = false;
    QTime from{20, 0};
    QTime to{7, 0};
    // They end at the end of the day, "24:00": `to` is midnight then, and
    // from 00:00 they are the whole day.
    bool toEndOfDay = false;

    // "HH:mm", or "24:00" at the end of the day.
    QString endText() const;

    bool contains(QTime wallTime) const;
    bool contains(const QDateTime& instant, const QTimeZone& zone) const;
    // The instant the quiet hours holding `instant` end (UTC); invalid when
    // `instant` is not in them, and when they are the whole day.
    QDateTime endAfter(const QDateTime& instant, const QTimeZone& zone) const;
    // The next instant after `instant` at which they begin or end (UTC);
    // invalid when that never happens.
    QDateTime nextChange(const QDateTime& instant, const QTimeZone& zone) const;

    bool operator==(const QuietHours&) const = default;
};
