// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalDays.h"

#include "WallClock.h"

#include <QSet>

#include <algorithm>

namespace JournalDays {

double Day::totalMinutes() const
{
    double sum = 0;
    for (double m : minutesByPhrase)
        sum += m;
    return sum;
}

// The end is the next date's midnight, so consecutive days share their boundary instants with no
// gap or overlap, and a 23- or 25-hour day follows from the difference.
std::pair<qint64, qint64> bounds(QDate date, const QTimeZone& zone)
{
    // A midnight the clocks skip begins the day at the first minute shown.
    return {WallClock::instantOf(date, QTime(0, 0), zone).toMSecsSinceEpoch(),
            WallClock::instantOf(date.addDays(1), QTime(0, 0), zone).toMSecsSinceEpoch()};
}

QList<Day> minutesPerDay(const QList<Journal::Stretch>& stretches, QDate first, QDate last,
                         const QTimeZone& zone)
{
    QList<Day> days;
    // An invalid or reversed span gives no days, and withAttempts then returns at once on the
    // empty list.
    if (!first.isValid() || !last.isValid() || last < first)
        return days;
    QList<qint64> starts; // starts[i] begins days[i]; the last entry ends the span
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        days.append(Day{d, {}, {}});
        // Each entry is a later local midnight, so `starts` is increasing, which the binary
        // searches below need.
        starts.append(bounds(d, zone).first);
    }
    // The closing instant, the midnight after `last`; with it, starts holds one entry more than
    // days.
    starts.append(bounds(last, zone).second);

    for (const Journal::Stretch& s : stretches) {
        // Clip the stretch to the span; one wholly outside it, or of zero length, ends with to <=
        // from and is skipped.
        const qint64 from = std::max(s.startMs, starts.front());
        const qint64 to = std::min(s.endMs, starts.back());
        if (to <= from)
            continue;
        // The day holding `from`, then on through the days it runs into.
        auto it = std::upper_bound(starts.begin(), starts.end(), from);
        // Stopping at days.size() keeps starts[i + 1] inside the list, since starts has one entry
        // more than days.
        for (qsizetype i = (it - starts.begin()) - 1; i < days.size() && starts[i] < to; ++i) {
            const qint64 a = std::max(from, starts[i]);
            const qint64 b = std::min(to, starts[i + 1]);
            if (b > a)
                days[i].minutesByPhrase[s.phrase] += static_cast<double>(b - a) / 60000.0;
        }
    }
    return days;
}

QList<Day> withAttempts(QList<Day> days, const QList<Journal::HeardAttempt>& heard,
                        const QTimeZone& zone)
{
    // An empty list has no span to count in, and starts.front() below would have nothing to read.
    if (days.isEmpty())
        return days;
    QList<qint64> starts; // as in minutesPerDay: the last entry ends the span
    for (const Day& day : days)
        starts.append(bounds(day.date, zone).first);
    starts.append(bounds(days.back().date, zone).second);
    for (const Journal::HeardAttempt& h : heard) {
        // Only an attempt's start decides its day; one beginning before the first midnight or at
        // the closing one is not counted.
        if (h.startMs < starts.front() || h.startMs >= starts.back())
            continue;
        const auto it = std::upper_bound(starts.begin(), starts.end(), h.startMs);
        // Same day lookup as in minutesPerDay; the map's operator[] starts a new phrase at 0
        // before the increment.
        ++days[(it - starts.begin()) - 1].attemptsByPhrase[h.phrase];
    }
    return days;
}

QStringList heardPhrases(const QList<Day>& days, const QStringList& barOrder)
{
    // The set gathers each phrase once, however many days heard it.
    QSet<QString> heard;
    for (const Day& day : days) {
        for (auto it = day.attemptsByPhrase.cbegin(); it != day.attemptsByPhrase.cend(); ++it)
            heard.insert(it.key());
    }
    QStringList names;
    for (const QString& phrase : barOrder) {
        // remove is true only for a phrase that was heard and not yet taken, so unheard names of
        // barOrder are left out and a repeated name appears once.
        if (heard.remove(phrase))
            names.append(phrase);
    }
    // The empty phrase is taken out before sorting, where it would otherwise come first, and put
    // back at the end.
    const bool unknown = heard.remove(QString());
    QStringList others = heard.values();
    others.sort();
    names += others;
    if (unknown)
        names.append(QString());
    return names;
}

QMap<QString, double> totals(const QList<Day>& days)
{
    QMap<QString, double> sum;
    for (const Day& day : days) {
        for (auto it = day.minutesByPhrase.cbegin(); it != day.minutesByPhrase.cend(); ++it)
            sum[it.key()] += it.value();
    }
    return sum;
}

QStringList phrases(const QList<Day>& days)
{
    const QMap<QString, double> sum = totals(days);
    QStringList names = sum.keys();
    // QMap yields its keys in key order and the sort is stable, so phrases with equal minutes stay
    // in that order; the most minutes come first.
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString& a, const QString& b) { return sum[a] > sum[b]; });
    return names;
}

} // namespace JournalDays
