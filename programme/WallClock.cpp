// SPDX-License-Identifier: GPL-3.0-or-later
#include "WallClock.h"

#include <algorithm>
#include <optional>

namespace {

// Every instant at which the clock shows exactly `local`; the earliest.
std::optional<QDateTime> firstShowing(const QDateTime& local, const QTimeZone& zone)
{
    // `local` read as if it were UTC; the real instant lies one offset away,
    // and the offsets in force a day either side cover both sides of a change.
    const QDateTime naive(local.date(), local.time(), Qt::UTC);
    std::optional<QDateTime> first;
    for (const int hours : {-36, 0, 36}) {
        const int offset = zone.offsetFromUtc(naive.addSecs(hours * 3600));
        const QDateTime candidate = naive.addSecs(-offset);
        const QDateTime shown = candidate.toTimeZone(zone);
        if (shown.date() == local.date() && shown.time() == local.time() &&
            (!first || candidate < *first))
            first = candidate;
    }
    return first;
}

} // namespace

namespace WallClock {

QDateTime instantOf(QDate date, QTime time, const QTimeZone& zone)
{
    const QTime minute(time.hour(), time.minute());
    QDateTime local(date, minute, Qt::UTC);
    // No change of the clock skips more than a few hours.
    for (int step = 0; step < 24 * 60; ++step, local = local.addSecs(60)) {
        if (const auto instant = firstShowing(local, zone))
            return *instant;
    }
    return QDateTime(date, minute, Qt::UTC);
}

} // namespace WallClock
