// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTimeSource.h"
#include "MixSchedule.h"
#include "StartPlacement.h"
#include "StreamClock.h"
#include "Timer.h"

#include <QPoint>
#include <QtTest>

#include <cmath>

using namespace std::chrono_literals;

namespace {

// A complete clip whose frame i holds the value `base` + i + 1, so a rendered
// frame tells which clip and which of its frames sounded there.
std::shared_ptr<const Clip> countingClip(int frames, int base)
{
    auto clip = std::make_shared<Clip>();
    std::vector<float> stereo(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
        stereo[2 * i] = stereo[2 * i + 1] = (static_cast<float>(base + i + 1) + 0.5f) / 32767.0f;
    clip->append(stereo.data(), frames);
    clip->finish();
    return clip;
}

int valueAt(const std::vector<float>& out, qint64 frame)
{
    return static_cast<int>(std::lround(out[static_cast<std::size_t>(frame) * 2] * 32768.0f));
}

} // namespace

class TestMixSchedule : public QObject {
    Q_OBJECT
private slots:
    void placesSoundsOnTheirFrames_data();
    void placesSoundsOnTheirFrames();
    void aSoundKeepsTheGainItStartedWith();
    void aStartQueuedAheadTakesAGainChangeUntilItBegins();
    void stopReportsWherePlayingHadGot();
    void aClipBeingDecodedHoldsBackWhatIsNotThere();
    void idleAfterTheInjectedTime();
    void streamClockPlacesAGridThatFollowsTheCard_data();
    void streamClockPlacesAGridThatFollowsTheCard();
    void twelveHourPhaseOnACardOffByPpm_data();
    void twelveHourPhaseOnACardOffByPpm();
};

void TestMixSchedule::placesSoundsOnTheirFrames_data()
{
    // Operations, one a line: "start VOICE AT FROM EARLIEST keep|shift [loop]",
    // "stop VOICE FRAME", "withdraw VOICE FRAME", "written FIRST END" (those
    // frames went to the stream), "keepwhole EARLIEST". Voice 1 plays a
    // 100-frame clip (values 1..100), voice 2 a 40-frame one (1001..1040).
    // Expected: (frame, value) points; 0 is silence.
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<QList<QPoint>>("expected");
    QTest::newRow("on time") << QStringList{"start 1 10 0 0 keep"}
                             << QList<QPoint>{{9, 0}, {10, 1}, {109, 100}, {110, 0}};
    QTest::newRow("late: starts into the sound and ends on the grid")
        << QStringList{"start 1 10 0 30 keep"}
        << QList<QPoint>{{29, 0}, {30, 21}, {109, 100}, {110, 0}};
    QTest::newRow("late click: starts whole, as soon as it can")
        << QStringList{"start 1 10 0 30 shift"}
        << QList<QPoint>{{29, 0}, {30, 1}, {129, 100}, {130, 0}};
    QTest::newRow("takeover: a new start cuts the sound before it")
        << QStringList{"start 1 0 0 0 keep", "start 1 50 0 0 keep"}
        << QList<QPoint>{{49, 50}, {50, 1}, {149, 100}, {150, 0}};
    QTest::newRow("back to back repeats join without a gap")
        << QStringList{"start 1 0 0 0 keep", "start 1 100 0 0 keep"}
        << QList<QPoint>{{99, 100}, {100, 1}, {199, 100}};
    QTest::newRow("stop: silent from its frame, the queued repeat never sounds")
        << QStringList{"start 1 0 0 0 keep", "start 1 300 0 0 keep", "stop 1 30"}
        << QList<QPoint>{{29, 30}, {30, 0}, {299, 0}, {300, 0}, {350, 0}};
    QTest::newRow("a start replaces the queued repeats after it")
        << QStringList{"start 1 0 0 0 keep", "start 1 300 0 0 keep", "start 1 120 0 0 keep"}
        << QList<QPoint>{{99, 100}, {100, 0}, {120, 1}, {219, 100}, {300, 0}};
    QTest::newRow("withdrawn repeat: the sound before it plays to its end")
        << QStringList{"start 1 0 0 0 keep", "start 1 50 0 0 keep", "withdraw 1 40"}
        << QList<QPoint>{{49, 50}, {50, 51}, {99, 100}, {100, 0}, {150, 0}};
    QTest::newRow("withdraw after the repeat began leaves it")
        << QStringList{"start 1 0 0 0 keep", "start 1 50 0 0 keep", "withdraw 1 60"}
        << QList<QPoint>{{50, 1}, {60, 11}, {149, 100}};
    QTest::newRow("loop wraps") << QStringList{"start 2 0 0 0 keep loop"}
                                << QList<QPoint>{{0, 1001}, {39, 1040}, {40, 1001}, {85, 1006}};
    QTest::newRow("a loop started late keeps its phase")
        << QStringList{"start 2 0 0 45 keep loop"} << QList<QPoint>{{44, 0}, {45, 1006}};
    QTest::newRow("voices mix") << QStringList{"start 1 0 0 0 keep", "start 2 0 0 0 keep"}
                                << QList<QPoint>{{0, 1002}, {39, 1080}, {40, 41}};
    QTest::newRow("a first start written too late moves whole, its repeat with it")
        << QStringList{"start 1 10 0 0 shift", "start 1 200 0 0 keep", "keepwhole 30"}
        << QList<QPoint>{{29, 0}, {30, 1}, {129, 100}, {130, 0}, {219, 0}, {220, 1}};
    QTest::newRow("the sound it cut plays on until it begins")
        << QStringList{"start 2 0 0 0 keep", "start 2 10 0 0 shift", "keepwhole 20"}
        << QList<QPoint>{{19, 1020}, {20, 1001}, {59, 1040}, {60, 0}};
    QTest::newRow("a start already written stays where it sounds")
        << QStringList{"start 1 10 0 0 shift", "written 0 20", "keepwhole 30"}
        << QList<QPoint>{{9, 0}, {10, 1}, {30, 21}};
    QTest::newRow("a grid's later start stays on its grid")
        << QStringList{"start 1 10 0 0 keep", "keepwhole 30"} << QList<QPoint>{{9, 0}, {10, 1}};
    QTest::newRow("a start the stream can still take whole stays")
        << QStringList{"start 1 40 0 0 shift", "keepwhole 30"} << QList<QPoint>{{39, 0}, {40, 1}};
}

void TestMixSchedule::placesSoundsOnTheirFrames()
{
    QFETCH(QStringList, ops);
    QFETCH(QList<QPoint>, expected);
    MixSchedule schedule(1000);
    const int voices[] = {0, schedule.addVoice(), schedule.addVoice()};
    const std::shared_ptr<const Clip> clips[] = {nullptr, countingClip(100, 0),
                                                 countingClip(40, 1000)};
    for (const QString& op : ops) {
        const QStringList w = op.split(QLatin1Char(' '));
        if (w[0] == QLatin1String("written")) {
            schedule.written(w[1].toLongLong(), w[2].toLongLong());
            continue;
        }
        if (w[0] == QLatin1String("keepwhole")) {
            schedule.keepWhole(w[1].toLongLong());
            continue;
        }
        const int v = w[1].toInt();
        if (w[0] == QLatin1String("start")) {
            schedule.start(voices[v], clips[v], w[3].toLongLong(), w[2].toLongLong(), w.size() > 6,
                           w[4].toLongLong(),
                           w[5] == QLatin1String("keep") ? MixSchedule::Late::KeepGrid
                                                         : MixSchedule::Late::Shift);
        } else if (w[0] == QLatin1String("stop")) {
            schedule.stop(voices[v], w[2].toLongLong());
        } else {
            schedule.withdraw(voices[v], w[2].toLongLong());
        }
    }
    // Rendered in uneven pieces, as the server asks for them.
    std::vector<float> out(400 * 2, 0.0f);
    for (qint64 first = 0; first < 400; first += 37) {
        const qint64 count = std::min<qint64>(37, 400 - first);
        QCOMPARE(schedule.render(&out[static_cast<std::size_t>(first) * 2], first, count), count);
    }
    for (const QPoint& p : expected)
        QVERIFY2(valueAt(out, p.x()) == p.y(),
                 qPrintable(QStringLiteral("frame %1: %2, expected %3")
                                .arg(p.x())
                                .arg(valueAt(out, p.x()))
                                .arg(p.y())));
}

void TestMixSchedule::aSoundKeepsTheGainItStartedWith()
{
    MixSchedule schedule(1000);
    const int voice = schedule.addVoice();
    const int other = schedule.addVoice();
    schedule.setGain(voice, 0.5f);
    schedule.start(voice, countingClip(100, 1), 0, 0, false, 0, MixSchedule::Late::KeepGrid);
    schedule.setGain(voice, 2.0f);
    schedule.start(voice, countingClip(100, 1), 0, 50, false, 0, MixSchedule::Late::KeepGrid);
    schedule.start(other, countingClip(10, 1), 0, 200, false, 0, MixSchedule::Late::KeepGrid);
    std::vector<float> out(300 * 2, 0.0f);
    QCOMPARE(schedule.render(out.data(), 0, 300), qint64(300));
    QCOMPARE(valueAt(out, 0), 1);   // 2 at half
    QCOMPARE(valueAt(out, 48), 25); // 50 at half
    QCOMPARE(valueAt(out, 50), 4);  // the second start, doubled
    QCOMPARE(valueAt(out, 148), 200);
    // Unity gain leaves every sample as it is: repeats stay bit-exact.
    QCOMPARE(valueAt(out, 200), 2);
    QCOMPARE(valueAt(out, 209), 11);
}

void TestMixSchedule::aStartQueuedAheadTakesAGainChangeUntilItBegins()
{
    MixSchedule schedule(1000);
    const int voice = schedule.addVoice();
    const int other = schedule.addVoice();
    schedule.start(voice, countingClip(100, 1), 0, 0, false, 0, MixSchedule::Late::KeepGrid);
    // The next repetition, queued a whole interval ahead.
    schedule.start(voice, countingClip(100, 1), 0, 150, false, 0, MixSchedule::Late::KeepGrid);
    schedule.start(other, countingClip(10, 1), 0, 160, false, 0, MixSchedule::Late::KeepGrid);
    // Frames from 120 on are still open: the queued start is rendered anew.
    QCOMPARE(schedule.setGain(voice, 2.0f, 120), qint64(150));
    // Once it has begun it keeps its gain; nothing changes.
    QCOMPARE(schedule.setGain(voice, 0.5f, 151), MixSchedule::Never);
    schedule.start(voice, countingClip(100, 1), 0, 300, false, 0, MixSchedule::Late::KeepGrid);
    std::vector<float> out(400 * 2, 0.0f);
    QCOMPARE(schedule.render(out.data(), 0, 400), qint64(400));
    QCOMPARE(valueAt(out, 10), 12);  // begun before the change: as it was
    QCOMPARE(valueAt(out, 150), 4);  // the queued one, doubled
    QCOMPARE(valueAt(out, 165), 41); // 17 doubled, and the other voice's 7
    QCOMPARE(valueAt(out, 300), 1);  // the start after, at half
}

void TestMixSchedule::stopReportsWherePlayingHadGot()
{
    MixSchedule schedule(1000);
    const int voice = schedule.addVoice();
    schedule.start(voice, countingClip(100, 0), 5, 10, false, 0, MixSchedule::Late::KeepGrid);
    QCOMPARE(schedule.positionAt(voice, 9), std::nullopt);
    QCOMPARE(schedule.positionAt(voice, 20), qint64(15));
    QCOMPARE(schedule.stop(voice, 40), qint64(35));
    QVERIFY(!schedule.isBusy(voice, 40));
    QCOMPARE(schedule.stop(voice, 50), qint64(0));
}

void TestMixSchedule::aClipBeingDecodedHoldsBackWhatIsNotThere()
{
    MixSchedule schedule(1000);
    const int voice = schedule.addVoice();
    auto clip = std::make_shared<Clip>();
    schedule.start(voice, clip, 0, 10, false, 0, MixSchedule::Late::KeepGrid);
    std::vector<float> out(200 * 2, 0.0f);
    // Nothing decoded yet: up to its start only.
    QCOMPARE(schedule.render(out.data(), 0, 100), qint64(10));
    std::vector<float> half(50 * 2, 0.25f);
    clip->append(half.data(), 50);
    QCOMPARE(schedule.render(out.data(), 0, 100), qint64(60));
    clip->finish();
    QCOMPARE(schedule.render(out.data(), 0, 100), qint64(100));
    QVERIFY(!schedule.isBusy(voice, 60));
}

void TestMixSchedule::idleAfterTheInjectedTime()
{
    MixSchedule schedule(500);
    const int voice = schedule.addVoice();
    QVERIFY(schedule.isIdle(500));
    schedule.setInUse(voice, true, 600);
    QVERIFY(!schedule.isIdle(1099)); // opened 499 frames ago
    // An open player that plays nothing lets the output rest.
    QVERIFY(schedule.isIdle(1100));
    schedule.start(voice, countingClip(100, 0), 0, 5000, false, 0, MixSchedule::Late::KeepGrid);
    QVERIFY(!schedule.isIdle(4000)); // due
    schedule.setInUse(voice, false, 5050);
    QVERIFY(!schedule.isIdle(5549)); // closed 499 frames ago
    QVERIFY(!schedule.isIdle(5599)); // the sound ended at 5100
    QVERIFY(schedule.isIdle(5600));
    schedule.forget(5600);
    QVERIFY(schedule.starts(voice).empty());
    // A new stream counts its frames from 0 again.
    schedule.setInUse(voice, true, 5700);
    schedule.clear();
    QVERIFY(!schedule.isIdle(499));
    QVERIFY(schedule.isIdle(500));
}

namespace {

// What a sound server reports of a stream: the card's frame at a moment on
// the system's clock, off by the server's own error, in frames.
struct ServerReports {
    double ppm = 0;
    // PulseAudio: a small wobble.
    int wobbleFrames = 0;
    // PipeWire at a desktop's 2048-frame period: from the stream's start the
    // reports fall behind by `settleFrames` over ten seconds, then wander
    // slowly by `wanderFrames` either way, a sawtooth of one period on top.
    int settleFrames = 0;
    int wanderFrames = 0;
    int periodFrames = 0;

    double cardFrameAt(qint64 ns) const { return ns * 1e-9 * Clip::Rate * (1 + ppm * 1e-6); }
    qint64 reportAt(qint64 ns, qint64 streamStartNs, qint64 k) const
    {
        double error = wobbleFrames ? ((k * 7919) % (2 * wobbleFrames + 1)) - wobbleFrames : 0;
        const double since = (ns - streamStartNs) * 1e-9;
        error -= settleFrames * std::min(1.0, since / 10);
        error += wanderFrames * std::sin(since / 37) * std::cos(since / 11);
        if (periodFrames)
            error += (k * 2654435761LL % periodFrames) - periodFrames / 2;
        return std::llround(cardFrameAt(ns) + error);
    }
};

} // namespace

void TestMixSchedule::streamClockPlacesAGridThatFollowsTheCard_data()
{
    QTest::addColumn<double>("ppm");
    QTest::addColumn<int>("wobble");
    QTest::addColumn<int>("settle");
    QTest::addColumn<int>("wander");
    QTest::addColumn<int>("period");
    // How far a start may sound from its deadline on the card (the anchor's
    // error, and the drift while the rate is learnt), how long the rate takes
    // to learn, and how far an interval may then be from the card's own, in
    // frames (its two starts are rounded to their samples).
    QTest::addColumn<int>("offDeadline");
    QTest::addColumn<int>("learnMinutes");
    QTest::addColumn<int>("offInterval");
    QTest::newRow("card keeps time: exact to the sample") << 0.0 << 0 << 0 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("reports wobble: still exact") << 0.0 << 200 << 0 << 0 << 0 << 200 << 0 << 0;
    QTest::newRow("card 100 ppm fast") << 100.0 << 0 << 0 << 0 << 0 << 480 << 2 << 2;
    QTest::newRow("card 100 ppm slow, reports wobble")
        << -100.0 << 200 << 0 << 0 << 0 << 680 << 2 << 2;
    QTest::newRow("PipeWire: reports settle, wander and saw: still exact")
        << 0.0 << 0 << 6720 << 1440 << 2048 << 1024 << 0 << 0;
    QTest::newRow("PipeWire, card 100 ppm fast")
        << 100.0 << 0 << 6720 << 1440 << 2048 << 4800 << 15 << 2;
    QTest::newRow("PipeWire, card 100 ppm slow")
        << -100.0 << 0 << 6720 << 1440 << 2048 << 4800 << 15 << 2;
}

// Twelve hours of repeats of one stream, the server reporting its position
// five times a second as the mixer writes.
void TestMixSchedule::streamClockPlacesAGridThatFollowsTheCard()
{
    QFETCH(double, ppm);
    QFETCH(int, wobble);
    QFETCH(int, settle);
    QFETCH(int, wander);
    QFETCH(int, period);
    QFETCH(int, offDeadline);
    QFETCH(int, learnMinutes);
    QFETCH(int, offInterval);
    constexpr qint64 StreamStartNs = 5'000'000'000LL;
    constexpr qint64 ReportNs = 200'000'000;
    constexpr qint64 IntervalNs = 2'349'000'000;
    const ServerReports server{ppm, wobble, settle, wander, period};
    StreamClock clock(Clip::Rate);
    qint64 reportNs = StreamStartNs;
    qint64 k = 0;
    const auto reportUntil = [&](qint64 ns) {
        for (; reportNs <= ns; reportNs += ReportNs, ++k)
            clock.report(reportNs, server.reportAt(reportNs, StreamStartNs, k));
    };
    qint64 previous = 0;
    int steps = 0;
    // Once the rate is known every interval is the card's own, with no step;
    // before, none is further off than one of PipeWire's periods.
    const qint64 learnt = learnMinutes * 60 * 1'000'000'000LL / IntervalNs;
    for (qint64 n = 0; n < 12 * 3600 * 1'000'000'000LL / IntervalNs; ++n) {
        const qint64 deadline = StreamStartNs + (n + 1) * IntervalNs;
        // Each start is placed one interval ahead, as the repeat loop announces it.
        reportUntil(deadline - IntervalNs);
        const qint64 placed = clock.place(deadline);
        const double card = server.cardFrameAt(deadline);
        QVERIFY2(
            std::abs(placed - card) <= offDeadline + 1,
            qPrintable(QStringLiteral("repeat %1 is %2 frames off").arg(n).arg(placed - card)));
        if (n > 0) {
            const double cardInterval = card - server.cardFrameAt(deadline - IntervalNs);
            const double off = std::abs(placed - previous - cardInterval);
            if (n > learnt && off > offInterval + 0.001)
                ++steps;
            QVERIFY2(off <= 2048, qPrintable(QStringLiteral("repeat %1: interval %2 frames off")
                                                 .arg(n)
                                                 .arg(placed - previous - cardInterval)));
        }
        previous = placed;
    }
    QCOMPARE(steps, 0);
}

void TestMixSchedule::twelveHourPhaseOnACardOffByPpm_data()
{
    QTest::addColumn<double>("ppm");
    QTest::newRow("card 100 ppm fast") << 100.0;
    QTest::newRow("card 100 ppm slow") << -100.0;
}

// A repeat timer on the system's clock drives starts on a card whose clock
// runs off, as the mixer places them: each start announced one interval
// ahead at its tick's deadline. Every repetition must sound once, whole,
// and within a tolerance of its tick, for all of a 12-hour phase.
void TestMixSchedule::twelveHourPhaseOnACardOffByPpm()
{
    QFETCH(double, ppm);
    constexpr int Rate = 48000;
    constexpr qint64 Tolerance = 480;
    constexpr qint64 Margin = 480;
    const auto phraseMs = 1349ms;
    const auto interval = phraseMs + 1000ms;
    FakeTimeSource time;
    Timer* t1 = time.createTimer(nullptr);
    std::unique_ptr<Timer> owner(t1);
    StreamClock clock(Rate);
    StartPlacement placement;
    MixSchedule schedule(Rate * 5);
    const int voice = schedule.addVoice();
    const auto clip = countingClip(static_cast<int>(phraseMs.count() * Rate / 1000), 0);
    const auto cardFrameAt = [&](qint64 ns) { return ns * 1e-9 * Rate * (1 + ppm * 1e-6); };
    // As the mixer does: the server's report of the card's frame now, then
    // the start placed by the production code.
    const auto place = [&](qint64 deadline) {
        const qint64 now = time.elapsed().count();
        clock.report(now, std::llround(cardFrameAt(now)));
        const StartRequest request{voice, clip, 0, deadline, false, now};
        return placement.place(schedule, clock, request, now,
                               std::llround(cardFrameAt(now)) + Margin);
    };
    QList<qint64> deadlines;
    QList<qint64> placed;
    t1->setInterval(interval);
    t1->setEnabled(true);
    QObject::connect(t1, &Timer::tick, [&] {
        deadlines.append(t1->tickDeadline());
        // The start for this tick was placed a whole interval ago; the next
        // one is placed now.
        placed.append(place(t1->nextDeadline()));
        const qint64 frame = std::llround(cardFrameAt(time.elapsed().count()));
        schedule.forget(frame - Rate * 10);
    });
    placed.append(place(t1->nextDeadline()));
    time.advance(12h);
    QVERIFY(deadlines.size() > 18000);
    for (int k = 0; k < deadlines.size(); ++k) {
        // Where the card plays the start, in system time, against its tick.
        const double soundsAtNs =
            (placed[k] - placement.leadOf(voice)) / (Rate * (1 + ppm * 1e-6)) * 1e9;
        QVERIFY2(std::abs(soundsAtNs - deadlines[k]) <= Tolerance * 1e9 / Rate + 1e6,
                 qPrintable(QStringLiteral("repeat %1: %2 ms from its tick")
                                .arg(k)
                                .arg((soundsAtNs - deadlines[k]) / 1e6)));
        if (k > 0) {
            // Never doubled, never cut short by the next start.
            const qint64 gap = placed[k] - placed[k - 1];
            QVERIFY2(
                gap >= clip->frames() && gap <= 2 * clip->frames() + Rate,
                qPrintable(QStringLiteral("repeat %1: %2 frames after the last").arg(k).arg(gap)));
        }
    }
    // Whole: the last placed start sounds from its first frame.
    QCOMPARE(schedule.positionAt(voice, placed.last()), qint64(0));
}

QTEST_GUILESS_MAIN(TestMixSchedule)
#include "TestMixSchedule.moc"
