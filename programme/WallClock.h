// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QTimeZone>

// Times of day as a person reads them off the wall, in a zone with its
// daylight-saving changes, turned into instants.
namespace WallClock {

// The first instant at which the wall clock in `zone` shows `time` on
// `date`. A time the clock skips (the spring change) becomes the next minute
// it shows; a time it shows twice (autumn) is its first showing. UTC.
QDateTime instantOf(QDate date, QTime time, const QTimeZone& zone);

} // namespace WallClock
