// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuietHours.h"

#include "WallClock.h"

namespace {

QTime minuteOf(QTime time)
{
    return QTime(time.hour(), time.minute());
}

// The first instant after `instant` at which the wall clock shows `time`.
QDateTime nextShowing(const QDateTime& instant, QTime time, const QTimeZone& zone)
{
    const QDate today = instant.toTimeZone(zone).date();
    for (int day = -1; day <= 2; ++day) {
        const QDateTime at = WallClock::instantOf(today.addDays(day), time, zone);
        if (at > instant)
            return at;
    }
    return {};
}

} // namespace

bool QuietHours::contains(QTime wallTime) const
{
    const QTime t = minuteOf(wallTime);
    const QTime begin = minuteOf(from);
    const QTime end = minuteOf(to);
    if (!on || begin == end)
        return false;
    if (begin < end)
        return t >= begin && t < end;
    return t >= begin || t < end;
}

bool QuietHours::contains(const QDateTime& instant, const QTimeZone& zone) const
{
    return contains(instant.toTimeZone(zone).time());
}

QDateTime QuietHours::endAfter(const QDateTime& instant, const QTimeZone& zone) const
{
    if (!contains(instant, zone))
        return {};
    return nextShowing(instant, minuteOf(to), zone);
}

QDateTime QuietHours::nextChange(const QDateTime& instant, const QTimeZone& zone) const
{
    if (!on || minuteOf(from) == minuteOf(to))
        return {};
    const QDateTime begin = nextShowing(instant, minuteOf(from), zone);
    const QDateTime end = nextShowing(instant, minuteOf(to), zone);
    return std::min(begin, end);
}
