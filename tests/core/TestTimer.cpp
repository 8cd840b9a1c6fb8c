// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTimeSource.h"

#include <QtTest>

using namespace std::chrono_literals;

// The timer rules every window relies on, run on virtual time.
class TestTimer : public QObject {
    Q_OBJECT
private slots:
    void aDayOfMinuteTicksEndsOnTheMinute();
    void intervalResetInTheTickCountsFromItsDeadline();
    void intervalResetElsewhereCountsFromNow();
    void timerHandedOverInATickKeepsItsGrid();
    void intervalZeroNeverFires();
    void switchedOffTimerStaysQuiet();
    void dueTimersFireInDeadlineOrder();
    void nowFollowsVirtualTime();
};

// 24 hours at one tick a minute: 86,400,000 / 60,000 = 1440 ticks, the first at 60,000 ms and the
// last at exactly 86,400,000, so deadlines keep to the grid and one falling at the end of an
// advance fires.
void TestTimer::aDayOfMinuteTicksEndsOnTheMinute()
{
    FakeTimeSource time;
    Timer* timer = time.createTimer(nullptr);
    // createTimer hands back a raw pointer with no parent; the unique_ptr deletes the timer at the
    // end of the test.
    std::unique_ptr<Timer> owner(timer);
    QList<qint64> ticks;
    connect(timer, &Timer::tick, [&] { ticks.append(time.elapsedMs()); });
    timer->setInterval(60s);
    timer->setEnabled(true);
    time.advance(24h);
    QCOMPARE(ticks.size(), 1440);
    QCOMPARE(ticks.first(), 60'000);
    QCOMPARE(ticks.last(), 86'400'000);
}

void TestTimer::intervalResetInTheTickCountsFromItsDeadline()
{
    FakeTimeSource time;
    std::unique_ptr<Timer> timer(time.createTimer(nullptr));
    QList<qint64> ticks;
    int n = 0;
    connect(timer.get(), &Timer::tick, [&] {
        ticks.append(time.elapsedMs());
        // Only the second tick, at 6000, changes the interval; the others set it to what it is,
        // which leaves the grid alone. The next deadlines count from 6000: 6250, 6500, 6750, 7000.
        timer->setInterval(++n == 2 ? 250ms : timer->interval());
    });
    timer->setInterval(3000ms);
    timer->setEnabled(true);
    time.advance(4000ms);
    time.advance(3000ms);
    QCOMPARE(ticks, (QList<qint64>{3000, 6000, 6250, 6500, 6750, 7000}));
}

void TestTimer::timerHandedOverInATickKeepsItsGrid()
{
    FakeTimeSource time;
    std::unique_ptr<Timer> first(time.createTimer(nullptr));
    std::unique_ptr<Timer> handedOver(time.createTimer(nullptr));
    std::unique_ptr<Timer> fromNow(time.createTimer(nullptr));
    QList<qint64> ticks;
    connect(first.get(), &Timer::tick, [&] {
        first->setEnabled(false);
        // Time moves on to 1007 inside the tick due at 1000.
        time.advance(7ms); // the tick is handled late
        handedOver->setInterval(500ms);
        // Called inside first's tick, enableAfter counts from first's deadline, 1000, so the next
        // tick is at 1500; fromNow counts from 1007 and ticks at 1507, recorded negative to tell
        // the two apart.
        handedOver->enableAfter(*first);
        fromNow->setInterval(500ms);
        fromNow->setEnabled(true);
    });
    connect(handedOver.get(), &Timer::tick, [&] { ticks.append(time.elapsedMs()); });
    connect(fromNow.get(), &Timer::tick, [&] { ticks.append(-time.elapsedMs()); });
    first->setInterval(1000ms);
    first->setEnabled(true);
    time.advance(2000ms);
    QCOMPARE(ticks.mid(0, 2), (QList<qint64>{1500, -1507}));
    // Outside a tick it counts from now.
    handedOver->setEnabled(false);
    handedOver->enableAfter(*first);
    // Now is 2000, so enableAfter counted from it gives 2500.
    time.advance(500ms);
    QCOMPARE(ticks.last(), 2500);
}

void TestTimer::intervalResetElsewhereCountsFromNow()
{
    FakeTimeSource time;
    std::unique_ptr<Timer> timer(time.createTimer(nullptr));
    QList<qint64> ticks;
    connect(timer.get(), &Timer::tick, [&] { ticks.append(time.elapsedMs()); });
    timer->setInterval(1000ms);
    timer->setEnabled(true);
    time.advance(700ms);
    // Set again at 700, outside a tick, the count restarts: ticks at 1700 and 2700 instead of 1000
    // and 2000.
    timer->setInterval(1000ms);
    time.advance(2000ms);
    QCOMPARE(ticks, (QList<qint64>{1700, 2700}));
}

void TestTimer::intervalZeroNeverFires()
{
    FakeTimeSource time;
    std::unique_ptr<Timer> timer(time.createTimer(nullptr));
    int ticks = 0;
    connect(timer.get(), &Timer::tick, [&] { ++ticks; });
    // No interval was set; the timer is on, yet fires nothing in an hour.
    timer->setEnabled(true);
    time.advance(1h);
    QCOMPARE(ticks, 0);
    QVERIFY(timer->isEnabled());
}

void TestTimer::switchedOffTimerStaysQuiet()
{
    FakeTimeSource time;
    std::unique_ptr<Timer> timer(time.createTimer(nullptr));
    int ticks = 0;
    connect(timer.get(), &Timer::tick, [&] {
        // Switched off in its second tick, at 200 ms; at 100 ms a tick, 10 seconds would otherwise
        // give 100 ticks.
        if (++ticks == 2)
            timer->setEnabled(false);
    });
    timer->setInterval(100ms);
    timer->setEnabled(true);
    time.advance(10s);
    QCOMPARE(ticks, 2);
}

void TestTimer::dueTimersFireInDeadlineOrder()
{
    FakeTimeSource time;
    std::unique_ptr<Timer> slow(time.createTimer(nullptr));
    std::unique_ptr<Timer> fast(time.createTimer(nullptr));
    QStringList order;
    connect(slow.get(), &Timer::tick,
            [&] { order << QStringLiteral("slow@%1").arg(time.elapsedMs()); });
    connect(fast.get(), &Timer::tick,
            [&] { order << QStringLiteral("fast@%1").arg(time.elapsedMs()); });
    slow->setInterval(250ms);
    fast->setInterval(100ms);
    slow->setEnabled(true);
    fast->setEnabled(true);
    time.advance(500ms);
    // At 500 both are due; slow comes first, and it was both created and enabled before fast.
    QCOMPARE(order, (QStringList{"fast@100", "fast@200", "slow@250", "fast@300", "fast@400",
                                 "slow@500", "fast@500"}));
}

void TestTimer::nowFollowsVirtualTime()
{
    // The start time given here plus elapsed virtual time; two minutes from one minute before
    // midnight lands one minute into the next day.
    FakeTimeSource time(QDateTime(QDate(2026, 1, 1), QTime(23, 59)));
    time.advance(2min);
    QCOMPARE(time.now(), QDateTime(QDate(2026, 1, 2), QTime(0, 1)));
}

QTEST_GUILESS_MAIN(TestTimer)
#include "TestTimer.moc"
