// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalEntry.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QTimeZone>

// Minutes of sound per local day and phrase. A day is the owner's calendar
// day in their zone: from one local midnight to the next, 23 or 25 hours on
// the days the clocks change. A stretch that runs over midnight counts on
// both days, each its own share.
namespace JournalDays {

struct Day {
    QDate date;
    QMap<QString, double> minutesByPhrase;
    // Attempts heard, by the phrase each is most like; "" for like none.
    QMap<QString, int> attemptsByPhrase;
    double totalMinutes() const;
};

// The instants (ms, UTC) at which `date` begins and the next day begins.
std::pair<qint64, qint64> bounds(QDate date, const QTimeZone& zone);

// One entry per day from `first` to `last`, both included, days without
// sound included.
QList<Day> minutesPerDay(const QList<Journal::Stretch>& stretches, QDate first, QDate last,
                         const QTimeZone& zone);

// The days with the attempts heard on each counted in. An attempt counts on
// the day it began, by the same local midnights as the minutes.
QList<Day> withAttempts(QList<Day> days, const QList<Journal::HeardAttempt>& heard,
                        const QTimeZone& zone);

// Every phrase heard on any of the days: those of `barOrder` first in that
// order, then the others by name, "" (like none) last.
QStringList heardPhrases(const QList<Day>& days, const QStringList& barOrder);

// Minutes per phrase over the days.
QMap<QString, double> totals(const QList<Day>& days);

// Every phrase that sounded on any of the days, in the order of most minutes
// first, so that the chart keeps the big ones at its foot.
QStringList phrases(const QList<Day>& days);

} // namespace JournalDays
