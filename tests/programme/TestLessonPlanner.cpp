// SPDX-License-Identifier: GPL-3.0-or-later
#include "LessonPlanner.h"
#include "QuietHours.h"
#include "WallClock.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Every wall-clock case below is read in this zone, where 08:00 is 07:00Z in winter and 06:00Z in
// summer.
const QTimeZone berlin("Europe/Berlin");

// Parses ISO text and converts it to UTC, so it matches the UTC text that Walk prints and the
// instants the planner returns. For example, "2026-01-15T07:00:00Z" stays 07:00 UTC. Text that
// does not parse gives an invalid QDateTime.
QDateTime utc(const QString& text)
{
    return QDateTime::fromString(text, Qt::ISODate).toUTC();
}

// Builds a lesson with only its start and length set, so every other field keeps the default that
// Lesson gives it.
Lesson lessonAt(QTime start, int minutes = 15)
{
    Lesson lesson;
    lesson.start = start;
    lesson.minutes = minutes;
    return lesson;
}

// What a planner's owner sees while it looks as often as it is asked to.
struct Walk {
    // The one planner all looks go to, so what it played or missed earlier still counts when the
    // zone or the clock jumps.
    LessonPlanner planner;
    // Each test here sets this to Berlin before its first look, so results do not depend on the
    // machine's zone.
    QTimeZone zone = QTimeZone::systemTimeZone();
    // One line per happening, in the order looked. Within a single look, a stop comes first, then
    // any missed lessons, then a start.
    QStringList events;

    // Looks at `from`, then at each nextCheck() up to `to`.
    void run(const QDateTime& from, const QDateTime& to,
             LessonPlanner::Blocked blocked = LessonPlanner::Blocked::Nothing)
    {
        // Each step goes to the time the planner itself asks for, so only those instants are
        // looked at. `to` is included, and the loop ends only once nextCheck() returns a time
        // after it.
        for (QDateTime now = from; now <= to; now = planner.nextCheck(now, zone))
            look(now, blocked);
    }
    void look(const QDateTime& now,
              LessonPlanner::Blocked blocked = LessonPlanner::Blocked::Nothing)
    {
        // One evaluation gives a Step that may stop the playing lesson, report missed occurrences
        // and start one, all in the same look.
        const LessonPlanner::Step step = planner.evaluate(now, zone, blocked);
        // Events carry the look's time in UTC, so the expected lists read the same whatever zone
        // is set.
        const QString at = now.toUTC().toString(Qt::ISODate);
        if (step.stop)
            events << u"stop "_s + at;
        // Each missed occurrence records its own start and its reason as an integer. The rows
        // expect 0 for a time slept or started past, 1 for SoundBusy, 2 for RecorderOpen and 4 for
        // DailyLimit.
        for (const auto& m : step.missed)
            events << u"missed %1 (%2) at %3"_s
                          .arg(m.occurrence.start.toUTC().toString(Qt::ISODate))
                          .arg(int(m.why))
                          .arg(at);
        if (step.start)
            events << u"start "_s + at;
    }
};

} // namespace

class TestLessonPlanner : public QObject {
    Q_OBJECT
private slots:
    void wallClockTimesBecomeInstants_data();
    void wallClockTimesBecomeInstants();
    void lessonsFollowTheWallClock_data();
    void lessonsFollowTheWallClock();
    void aNewTimeZoneMovesTheLessonsButNotTwiceADay();
    void theUsersPlayWinsAndTheLessonWaits_data();
    void theUsersPlayWinsAndTheLessonWaits();
    void aLessonStoppedByHandIsOverForTheDay();
    void quietHours_data();
    void quietHours();
};

// Berlin skips 02:00–03:00 on 2026-03-29, so 02:30 becomes 03:00 CEST, which is 01:00Z. On
// 2026-10-25, 02:30 is shown first at UTC+2, which gives 00:30Z. Seconds are dropped, so 08:00:42
// gives the same instant as 08:00.
void TestLessonPlanner::wallClockTimesBecomeInstants_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("instant");
    QTest::newRow("winter") << QDate(2026, 1, 15) << QTime(8, 0) << u"2026-01-15T07:00:00Z"_s;
    QTest::newRow("summer") << QDate(2026, 7, 15) << QTime(8, 0) << u"2026-07-15T06:00:00Z"_s;
    QTest::newRow("skipped in spring: the next minute shown")
        << QDate(2026, 3, 29) << QTime(2, 30) << u"2026-03-29T01:00:00Z"_s;
    QTest::newRow("shown twice in autumn: the first time")
        << QDate(2026, 10, 25) << QTime(2, 30) << u"2026-10-25T00:30:00Z"_s;
    QTest::newRow("seconds are not part of a lesson's time")
        << QDate(2026, 1, 15) << QTime(8, 0, 42) << u"2026-01-15T07:00:00Z"_s;
}

void TestLessonPlanner::wallClockTimesBecomeInstants()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, instant);
    // A zone database without Berlin fails here, not as a wrong instant.
    QVERIFY(berlin.isValid());
    QCOMPARE(WallClock::instantOf(date, time, berlin), utc(instant));
}

void TestLessonPlanner::lessonsFollowTheWallClock_data()
{
    QTest::addColumn<QTime>("start");
    // Looks, in UTC; a look in a second column jumps there (a suspend, a
    // clock set by hand) before walking on.
    QTest::addColumn<QStringList>("walk");
    QTest::addColumn<QStringList>("events");
    const QTime eight(8, 0);
    // Starting at 06:50Z and walking to 07:30Z shows the lesson starting at 08:00 Berlin and
    // stopping 15 minutes later.
    QTest::newRow("on its minute, for its length")
        << eight << QStringList{u"2026-01-15T06:50:00Z"_s, u"2026-01-15T07:30:00Z"_s}
        << QStringList{u"start 2026-01-15T07:00:00Z"_s, u"stop 2026-01-15T07:15:00Z"_s};
    QTest::newRow("asleep over its time: missed, not played late")
        << eight
        << QStringList{u"2026-01-15T06:50:00Z"_s, u"2026-01-15T06:58:00Z"_s,
                       u">2026-01-15T09:00:00Z"_s, u"2026-01-15T09:10:00Z"_s}
        << QStringList{u"missed 2026-01-15T07:00:00Z (0) at 2026-01-15T09:00:00Z"_s};
    // Together with the next row, this bounds the grace after a missed start. A look four minutes
    // late still starts the rest of the lesson; six minutes late reports it missed instead.
    QTest::newRow("awake again within five minutes: the rest of it")
        << eight
        << QStringList{u"2026-01-15T06:50:00Z"_s, u"2026-01-15T06:58:00Z"_s,
                       u">2026-01-15T07:04:00Z"_s, u"2026-01-15T07:30:00Z"_s}
        << QStringList{u"start 2026-01-15T07:04:00Z"_s, u"stop 2026-01-15T07:15:00Z"_s};
    QTest::newRow("awake again six minutes late: missed")
        << eight
        << QStringList{u"2026-01-15T06:50:00Z"_s, u"2026-01-15T06:58:00Z"_s,
                       u">2026-01-15T07:06:00Z"_s, u"2026-01-15T07:30:00Z"_s}
        << QStringList{u"missed 2026-01-15T07:00:00Z (0) at 2026-01-15T07:06:00Z"_s};
    QTest::newRow("program started two minutes into it")
        << eight << QStringList{u"2026-01-15T07:02:00Z"_s, u"2026-01-15T07:30:00Z"_s}
        << QStringList{u"start 2026-01-15T07:02:00Z"_s, u"stop 2026-01-15T07:15:00Z"_s};
    QTest::newRow("program started after it")
        << eight << QStringList{u"2026-01-15T09:00:00Z"_s, u"2026-01-15T09:10:00Z"_s}
        << QStringList{u"missed 2026-01-15T07:00:00Z (0) at 2026-01-15T09:00:00Z"_s};
    // The lesson has already played 07:00–07:15Z, so walking from 06:50Z through 07:00Z again
    // after the jump back gives no second start.
    QTest::newRow("clock set back after it: not again")
        << eight
        << QStringList{u"2026-01-15T06:55:00Z"_s, u"2026-01-15T07:20:00Z"_s,
                       u">2026-01-15T06:50:00Z"_s, u"2026-01-15T07:30:00Z"_s}
        << QStringList{u"start 2026-01-15T07:00:00Z"_s, u"stop 2026-01-15T07:15:00Z"_s};
    // The jump lands at 06:30Z, before the lesson's start, so the playing lesson stops at once.
    // The walk ends at 06:40Z, before 07:00Z could come round again.
    QTest::newRow("clock set back during it, before its start: it stops")
        << eight
        << QStringList{u"2026-01-15T06:55:00Z"_s, u"2026-01-15T07:05:00Z"_s,
                       u">2026-01-15T06:30:00Z"_s, u"2026-01-15T06:40:00Z"_s}
        << QStringList{u"start 2026-01-15T07:00:00Z"_s, u"stop 2026-01-15T06:30:00Z"_s};
    // The stop is 15 minutes after the instant it actually started (01:00Z), not after a 02:30
    // that never happens.
    QTest::newRow("spring: a time the clock skips runs at the next minute shown")
        << QTime(2, 30) << QStringList{u"2026-03-29T00:50:00Z"_s, u"2026-03-29T01:30:00Z"_s}
        << QStringList{u"start 2026-03-29T01:00:00Z"_s, u"stop 2026-03-29T01:15:00Z"_s};
    // From 00:00Z to 02:00Z, Berlin shows 02:30 twice, at 00:30Z and at 01:30Z. Only the first
    // plays.
    QTest::newRow("autumn: a time the clock shows twice runs once")
        << QTime(2, 30) << QStringList{u"2026-10-25T00:00:00Z"_s, u"2026-10-25T02:00:00Z"_s}
        << QStringList{u"start 2026-10-25T00:30:00Z"_s, u"stop 2026-10-25T00:45:00Z"_s};
    QTest::newRow("a day off: nothing")
        << eight << QStringList{u"2026-01-17T06:50:00Z"_s, u"2026-01-17T07:30:00Z"_s}
        << QStringList{};
}

void TestLessonPlanner::lessonsFollowTheWallClock()
{
    QFETCH(QTime, start);
    QFETCH(QStringList, walk);
    QFETCH(QStringList, events);
    Walk w;
    w.zone = berlin;
    Lesson lesson = lessonAt(start);
    lesson.days = 0x1f; // Monday to Friday; 2026-01-17 is a Saturday
    // The 02:30 rows fall on Sundays (2026-03-29 and 2026-10-25), which 0x1f leaves out. 0x7f sets
    // the two bits above it as well.
    if (start != QTime(8, 0))
        lesson.days = 0x7f;
    w.planner.setLessons({lesson});
    // Each entry is walked up to one second before the next, so no instant is looked at twice.
    // When the next entry is a jump, only this entry is looked at, and the walk carries on from
    // the jump's target without visiting the time in between.
    for (int i = 0; i + 1 < walk.size(); ++i) {
        QString from = walk[i];
        if (from.startsWith(u'>'))
            from.remove(0, 1);
        QString to = walk[i + 1];
        if (to.startsWith(u'>')) {
            w.look(utc(from));
            continue; // the jump: the next walk begins there
        }
        w.run(utc(from), utc(to).addSecs(-1));
    }
    // The last entry is looked at once more on its own, so the final instant of the walk is
    // evaluated too.
    w.look(utc(walk.last().remove(u'>')));
    QCOMPARE(w.events, events);
}

// 08:00 Berlin is 07:00Z and 08:00 London is 08:00Z. Only the zone changes between runs, and the
// planner is kept.
void TestLessonPlanner::aNewTimeZoneMovesTheLessonsButNotTwiceADay()
{
    Walk w;
    w.zone = berlin;
    w.planner.setLessons({lessonAt(QTime(8, 0))});
    // Flown west before the lesson: it comes at 08:00 of the new zone.
    w.run(utc(u"2026-01-15T06:30:00Z"_s), utc(u"2026-01-15T06:40:00Z"_s));
    // The switch lands before 07:00Z, so the Berlin occurrence never comes and London's 08:00Z is
    // the one that plays.
    w.zone = QTimeZone("Europe/London");
    w.run(utc(u"2026-01-15T06:40:00Z"_s), utc(u"2026-01-15T08:30:00Z"_s));
    QCOMPARE(w.events,
             (QStringList{u"start 2026-01-15T08:00:00Z"_s, u"stop 2026-01-15T08:15:00Z"_s}));

    // Flown west after it had played: 08:00 comes again by the wall clock,
    // the lesson does not.
    Walk after;
    after.zone = berlin;
    after.planner.setLessons({lessonAt(QTime(8, 0))});
    after.run(utc(u"2026-01-15T06:55:00Z"_s), utc(u"2026-01-15T07:30:00Z"_s));
    after.zone = QTimeZone("Europe/London");
    after.run(utc(u"2026-01-15T07:30:00Z"_s), utc(u"2026-01-15T09:00:00Z"_s));
    QCOMPARE(after.events,
             (QStringList{u"start 2026-01-15T07:00:00Z"_s, u"stop 2026-01-15T07:15:00Z"_s}));
}

// Blocked is stored as an int so it fits a test column. Before freeAt every look is blocked, and
// from freeAt on nothing is. A block outlasting the five-minute grace still lets the rest play,
// unlike a late wake-up. A block lasting past 07:15Z reports the miss at the lesson's end, not its
// start.
void TestLessonPlanner::theUsersPlayWinsAndTheLessonWaits_data()
{
    QTest::addColumn<int>("blocked");
    QTest::addColumn<QString>("freeAt");
    QTest::addColumn<QStringList>("events");
    using B = LessonPlanner::Blocked;
    QTest::newRow("sound free five minutes in: the rest of the lesson")
        << int(B::SoundBusy) << u"2026-01-15T07:05:00Z"_s
        << QStringList{u"start 2026-01-15T07:05:00Z"_s, u"stop 2026-01-15T07:15:00Z"_s};
    QTest::newRow("never free: missed for the user's play")
        << int(B::SoundBusy) << u"2026-01-15T08:00:00Z"_s
        << QStringList{u"missed 2026-01-15T07:00:00Z (1) at 2026-01-15T07:15:00Z"_s};
    QTest::newRow("recorder open all along: missed for it")
        << int(B::RecorderOpen) << u"2026-01-15T08:00:00Z"_s
        << QStringList{u"missed 2026-01-15T07:00:00Z (2) at 2026-01-15T07:15:00Z"_s};
    QTest::newRow("quiet hours end ten minutes in")
        << int(B::QuietHours) << u"2026-01-15T07:10:00Z"_s
        << QStringList{u"start 2026-01-15T07:10:00Z"_s, u"stop 2026-01-15T07:15:00Z"_s};
    QTest::newRow("daily limit reached: missed for it")
        << int(B::DailyLimit) << u"2026-01-15T09:00:00Z"_s
        << QStringList{u"missed 2026-01-15T07:00:00Z (4) at 2026-01-15T07:15:00Z"_s};
}

void TestLessonPlanner::theUsersPlayWinsAndTheLessonWaits()
{
    QFETCH(int, blocked);
    QFETCH(QString, freeAt);
    Walk w;
    w.zone = berlin;
    w.planner.setLessons({lessonAt(QTime(8, 0))});
    // Blocked up to one second before freeAt, then free from freeAt itself.
    w.run(utc(u"2026-01-15T06:55:00Z"_s), utc(freeAt).addSecs(-1), LessonPlanner::Blocked(blocked));
    w.run(utc(freeAt), utc(u"2026-01-15T07:30:00Z"_s));
    // Compares against the "events" column directly, without fetching it first.
    QTEST(w.events, "events");
}

void TestLessonPlanner::aLessonStoppedByHandIsOverForTheDay()
{
    Walk w;
    w.zone = berlin;
    w.planner.setLessons({lessonAt(QTime(8, 0))});
    // The walk covers 07:00Z, so the lesson starts before the hand stop.
    w.run(utc(u"2026-01-15T06:55:00Z"_s), utc(u"2026-01-15T07:03:00Z"_s));
    // Tells the planner its owner ended the lesson. Walking on to 07:30Z then gives neither the
    // 07:15Z stop nor a fresh start.
    w.planner.lessonStopped();
    w.run(utc(u"2026-01-15T07:03:00Z"_s), utc(u"2026-01-15T07:30:00Z"_s));
    QCOMPARE(w.events, QStringList{u"start 2026-01-15T07:00:00Z"_s});
    // The next day it comes again.
    w.run(utc(u"2026-01-16T06:55:00Z"_s), utc(u"2026-01-16T07:01:00Z"_s));
    QCOMPARE(w.events.last(), u"start 2026-01-16T07:00:00Z"_s);
}

// From and to are Berlin wall-clock times, and `at` is an instant. An empty endsAt expects an
// invalid QDateTime.
void TestLessonPlanner::quietHours_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QTime>("from");
    QTest::addColumn<QTime>("to");
    QTest::addColumn<QString>("at");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<QString>("endsAt");
    QTest::newRow("off") << false << QTime(20, 0) << QTime(7, 0) << u"2026-01-15T22:00:00Z"_s
                         << false << QString();
    // 22:00Z is 23:00 in Berlin, inside 20:00–07:00. The end is 07:00 Berlin on the next day,
    // which is 06:00Z.
    QTest::newRow("night, before midnight")
        << true << QTime(20, 0) << QTime(7, 0) << u"2026-01-15T22:00:00Z"_s << true
        << u"2026-01-16T06:00:00Z"_s;
    QTest::newRow("night, after midnight")
        << true << QTime(20, 0) << QTime(7, 0) << u"2026-01-16T03:00:00Z"_s << true
        << u"2026-01-16T06:00:00Z"_s;
    QTest::newRow("their last minute is sound again")
        << true << QTime(20, 0) << QTime(7, 0) << u"2026-01-16T06:00:00Z"_s << false << QString();
    QTest::newRow("within one day")
        << true << QTime(13, 0) << QTime(15, 0) << u"2026-01-15T12:30:00Z"_s << true
        << u"2026-01-15T14:00:00Z"_s;
    QTest::newRow("from equal to to: never")
        << true << QTime(7, 0) << QTime(7, 0) << u"2026-01-15T06:00:00Z"_s << false << QString();
    // From 23:00 CET on 2026-03-28, the end is 07:00 CEST, which is 05:00Z, not 06:00Z.
    QTest::newRow("the spring night is an hour shorter")
        << true << QTime(20, 0) << QTime(7, 0) << u"2026-03-28T22:00:00Z"_s << true
        << u"2026-03-29T05:00:00Z"_s;
}

void TestLessonPlanner::quietHours()
{
    QFETCH(bool, on);
    QFETCH(QTime, from);
    QFETCH(QTime, to);
    QFETCH(QString, at);
    QFETCH(QString, endsAt);
    const QuietHours quiet{on, from, to};
    QTEST(quiet.contains(utc(at), berlin), "quiet");
    // endAfter gives no end wherever contains is false in these rows: off, at `to` itself, and
    // from equal to to.
    QCOMPARE(quiet.endAfter(utc(at), berlin), endsAt.isEmpty() ? QDateTime() : utc(endsAt));
}

QTEST_GUILESS_MAIN(TestLessonPlanner)
#include "TestLessonPlanner.moc"
