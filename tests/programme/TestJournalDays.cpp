// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalDays.h"

#include <QtTest>

namespace {

// Most rows use Berlin wall-clock time, converted to epoch milliseconds by at().
const QTimeZone Berlin(QByteArrayLiteral("Europe/Berlin"));

qint64 at(QDate date, QTime time)
{
    return QDateTime(date, time, Berlin).toMSecsSinceEpoch();
}

// Only phrase and times are set; the other fields keep their defaults.
Journal::Stretch stretch(const QString& phrase, qint64 from, qint64 to)
{
    Journal::Stretch s;
    s.phrase = phrase;
    s.startMs = from;
    s.endMs = to;
    return s;
}

using Minutes = QList<QMap<QString, double>>;

} // namespace

class TestJournalDays : public QObject {
    Q_OBJECT
private slots:
    void minutesPerDayAndPhrase_data();
    void minutesPerDayAndPhrase();
    void daysAreTheOwnersCalendarDays_data();
    void daysAreTheOwnersCalendarDays();
    void phrasesComeBiggestFirst();
};

// Each expected entry is one map of minutes by phrase, for each day from first to last inclusive.
void TestJournalDays::minutesPerDayAndPhrase_data()
{
    QTest::addColumn<QList<Journal::Stretch>>("stretches");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<Minutes>("expected");

    const QDate d1(2026, 6, 1), d2(2026, 6, 2), d3(2026, 6, 3);
    // Hello sounds 10 minutes and then 2.5 minutes, which gives 12.5; Hi sounds 5.
    QTest::newRow("two phrases, one day")
        << QList{stretch("Hello", at(d1, {9, 0}), at(d1, {9, 10})),
                 stretch("Hi", at(d1, {10, 0}), at(d1, {10, 5})),
                 stretch("Hello", at(d1, {18, 0}), at(d1, {18, 2, 30}))}
        << d1 << d1 << Minutes{{{"Hello", 12.5}, {"Hi", 5.0}}};
    // Every day of the span is listed, even with an empty map, so there are last - first + 1
    // entries.
    QTest::newRow("days without sound are there, empty")
        << QList{stretch("Hello", at(d2, {9, 0}), at(d2, {9, 1}))} << d1 << d3
        << Minutes{{}, {{"Hello", 1.0}}, {}};
    // 23:50 to 00:20 splits at local midnight: 10 minutes to the first day and 20 to the next.
    QTest::newRow("over midnight: each day its share")
        << QList{stretch("Hello", at(d1, {23, 50}), at(d2, {0, 20}))} << d1 << d2
        << Minutes{{{"Hello", 10.0}}, {{"Hello", 20.0}}};
    // 23:00 to 01:00 two days later: 60 minutes, then the whole 1440-minute middle day, then 60.
    QTest::newRow("over two midnights")
        << QList{stretch("Night", at(d1, {23, 0}), at(d3, {1, 0}))} << d1 << d3
        << Minutes{{{"Night", 60.0}}, {{"Night", 1440.0}}, {{"Night", 60.0}}};
    // Only the second day is asked for: the stretch across its start gives it 30 minutes, and the
    // Hi stretch on the third day counts for nothing.
    QTest::newRow("only the part inside the span counts")
        << QList{stretch("Hello", at(d1, {23, 30}), at(d2, {0, 30})),
                 stretch("Hi", at(d3, {0, 0}), at(d3, {1, 0}))}
        << d2 << d2 << Minutes{{{"Hello", 30.0}}};
    // A stretch of zero length adds no key at all, not a key with 0.
    QTest::newRow("a stretch of no length counts nothing")
        << QList{stretch("Hello", at(d1, {9, 0}), at(d1, {9, 0}))} << d1 << d1 << Minutes{{}};
}

void TestJournalDays::minutesPerDayAndPhrase()
{
    QFETCH(QList<Journal::Stretch>, stretches);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(Minutes, expected);
    const QList<JournalDays::Day> days = JournalDays::minutesPerDay(stretches, first, last, Berlin);
    QCOMPARE(days.size(), expected.size());
    for (qsizetype i = 0; i < days.size(); ++i) {
        // Days come in order, one per calendar day from first.
        QCOMPARE(days[i].date, first.addDays(i));
        // Keys are compared too, so a phrase with no minutes must be missing rather than present
        // with zero.
        QCOMPARE(days[i].minutesByPhrase.keys(), expected[i].keys());
        for (const QString& phrase : expected[i].keys())
            QCOMPARE(days[i].minutesByPhrase.value(phrase), expected[i].value(phrase));
    }
}

// A stretch sounding all day and beyond: the day holds as many minutes as
// the wall clock gives it.
void TestJournalDays::daysAreTheOwnersCalendarDays_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<double>("minutes");
    // The day the clocks go forward holds 23 hours, and the day they go back holds 25.
    QTest::newRow("spring forward, Berlin")
        << QByteArray("Europe/Berlin") << QDate(2026, 3, 29) << 23 * 60.0;
    QTest::newRow("fall back, Berlin")
        << QByteArray("Europe/Berlin") << QDate(2026, 10, 25) << 25 * 60.0;
    QTest::newRow("an ordinary day")
        << QByteArray("Europe/Berlin") << QDate(2026, 10, 26) << 24 * 60.0;
    QTest::newRow("spring forward, New York")
        << QByteArray("America/New_York") << QDate(2026, 3, 8) << 23 * 60.0;
    // Midnight itself is skipped there: the day begins at 01:00.
    QTest::newRow("no midnight, Santiago")
        << QByteArray("America/Santiago") << QDate(2026, 9, 6) << 23 * 60.0;
}

void TestJournalDays::daysAreTheOwnersCalendarDays()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, day);
    QFETCH(double, minutes);
    const QTimeZone tz(zone);
    QVERIFY(tz.isValid());
    // The day's start and end in epoch milliseconds, from local midnight, or from 01:00 where
    // midnight does not exist, to the next day's start.
    const auto [from, to] = JournalDays::bounds(day, tz);
    QCOMPARE((to - from) / 60000.0, minutes);
    // Reaches one hour into each neighbouring day, so each of them gets exactly 60 minutes
    // whatever length the middle day has.
    const auto all = stretch("Hello", from - 3'600'000, to + 3'600'000);
    const QList<JournalDays::Day> days =
        JournalDays::minutesPerDay({all}, day.addDays(-1), day.addDays(1), tz);
    QCOMPARE(days.size(), 3);
    QCOMPARE(days[1].totalMinutes(), minutes);
    QCOMPARE(days[0].totalMinutes(), 60.0);
    QCOMPARE(days[2].totalMinutes(), 60.0);
}

void TestJournalDays::phrasesComeBiggestFirst()
{
    const QDate d(2026, 6, 1);
    // Big sounds 60 minutes, Middle 10 and Small 1.
    const QList<JournalDays::Day> days =
        JournalDays::minutesPerDay({stretch("Small", at(d, {9, 0}), at(d, {9, 1})),
                                    stretch("Big", at(d, {10, 0}), at(d, {11, 0})),
                                    stretch("Middle", at(d, {12, 0}), at(d, {12, 10}))},
                                   d, d, Berlin);
    // Phrases are sorted by their total over the days, largest first.
    QCOMPARE(JournalDays::phrases(days), (QStringList{"Big", "Middle", "Small"}));
    QCOMPARE(JournalDays::totals(days).value("Middle"), 10.0);
}

QTEST_GUILESS_MAIN(TestJournalDays)
#include "TestJournalDays.moc"
