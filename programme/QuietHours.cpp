// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuietHours.h"

#include "WallClock.h"

namespace {

// Decides whether a wall time falls inside a daily quiet span, and when that span next begins or
// ends. Times are compared to the minute. toEndOfDay makes the end 24:00, and a span may wrap past
// midnight. nextShowing tries days from yesterday to two days ahead and returns the first instant
// after the given one, or an invalid QDateTime. A span that is off, empty or covers the whole day
// has neither an end nor a change.
QTime minuteOf(QTime time)
{
    return QTime(time.hour(), time.minute());
}

constexpr int MinutesADay = 24 * 60;

int minutesOf(QTime time)
{
    return time.hour() * 60 + time.minute();
}

bool isWholeDay(const QuietHours& quiet)
{
    return quiet.toEndOfDay && minutesOf(quiet.from) == 0;
}

// The wall time at which they end: the end of the day is the next midnight.
QTime endOf(const QuietHours& quiet)
{
    return quiet.toEndOfDay ? QTime(0, 0) : minuteOf(quiet.to);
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

QString QuietHours::endText() const
{
    return toEndOfDay ? QStringLiteral("24:00") : to.toString(QStringLiteral("HH:mm"));
}

bool QuietHours::contains(QTime wallTime) const
{
    const int t = minutesOf(wallTime);
    const int begin = minutesOf(from);
    const int end = toEndOfDay ? MinutesADay : minutesOf(to);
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
    if (!contains(instant, zone) || isWholeDay(*this))
        return {};
    return nextShowing(instant, endOf(*this), zone);
}

QDateTime QuietHours::nextChange(const QDateTime& instant, const QTimeZone& zone) const
{
    if (!on || isWholeDay(*this) || (!toEndOfDay && minuteOf(from) == minuteOf(to)))
        return {};
    const QDateTime begin = nextShowing(instant, minuteOf(from), zone);
    const QDateTime end = nextShowing(instant, endOf(*this), zone);
    return std::min(begin, end);
}
