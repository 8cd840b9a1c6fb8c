// SPDX-License-Identifier: GPL-3.0-or-later
#include "MixSchedule.h"
#include "StartPlacement.h"
#include "StreamClock.h"

#include <QtTest>

#include <cmath>

namespace {

constexpr qint64 MsNs = 1'000'000;
constexpr qint64 Frames48PerMs = 48;

std::shared_ptr<const Clip> silentClip(int frames)
{
    auto clip = std::make_shared<Clip>();
    std::vector<float> stereo(static_cast<std::size_t>(frames) * 2, 0.0f);
    clip->append(stereo.data(), frames);
    clip->finish();
    return clip;
}

} // namespace

class TestStartPlacement : public QObject {
    Q_OBJECT
private slots:
    void placesAStart_data();
    void placesAStart();
    void laterStartsOfAGridKeepItsLead();
    void aQuietVoiceKeepsItsGrid_data();
    void aQuietVoiceKeepsItsGrid();
    void startsOnAServerThatTakesWholePeriodsSoundWholeOnTheirGrid();
    void aFirstStartMovedWholeTakesItsGridAlong();
    void whatAServerThatTakesWholePeriodsMayHaveTaken_data();
    void whatAServerThatTakesWholePeriodsMayHaveTaken();
};

void TestStartPlacement::placesAStart_data()
{
    // The stream's frame 0 sounds at 0 ms; the placement is made at 0 ms on
    // a quiet voice. Deadline and asked in ms (-1: no deadline); the start
    // frame and the clip position it starts from (-1: nothing left to sound).
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<int>("askedMs");
    QTest::addColumn<int>("earliest");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("fromPos");
    QTest::addColumn<int>("lead");
    QTest::newRow("a click sounds whole as soon as the stream can surely take it")
        << 0 << 0 << 300 << 780 << 0 << 780;
    QTest::newRow("a deadline still ahead sounds as far behind it as the stream is now")
        << 100 << 0 << 300 << 5580 << 0 << 780;
    QTest::newRow("a click the stream takes 40 ms later still sounds whole")
        << 0 << 0 << 1920 << 2400 << 0 << 2400;
    QTest::newRow("a stream far behind: whole, however late")
        << 0 << 0 << 6000 << 6480 << 0 << 6480;
    QTest::newRow("asked for and due long ago (a server was away): only what is left by now")
        << -2000 << -2000 << 6000 << 6000 << -1 << 4800;
    QTest::newRow("no deadline: whole, as soon as the stream can take it")
        << -1 << 0 << 300 << 300 << 0 << 960;
    QTest::newRow("no deadline, asked long ago: only what is left of it by now")
        << -1 << -2000 << 300 << 300 << -1 << 960;
}

void TestStartPlacement::placesAStart()
{
    QFETCH(int, deadlineMs);
    QFETCH(int, askedMs);
    QFETCH(int, earliest);
    QFETCH(int, at);
    QFETCH(int, fromPos);
    QFETCH(int, lead);
    StreamClock clock(Clip::Rate);
    clock.report(0, 0);
    MixSchedule schedule(Clip::Rate);
    StartPlacement placement;
    const int voice = schedule.addVoice();
    StartRequest request{voice, silentClip(48000), 0, std::nullopt, false, askedMs * MsNs};
    if (deadlineMs != -1)
        request.deadlineNs = deadlineMs * MsNs;
    QCOMPARE(placement.place(schedule, clock, request, 0, earliest), qint64(at));
    QCOMPARE(schedule.starts(voice), std::vector<qint64>{at});
    const std::optional<qint64> expected =
        fromPos < 0 ? std::nullopt : std::optional<qint64>(fromPos);
    QCOMPARE(schedule.positionAt(voice, at), expected);
    QCOMPARE(placement.leadOf(voice), qint64(lead));
}

void TestStartPlacement::laterStartsOfAGridKeepItsLead()
{
    constexpr qint64 IntervalNs = 2'349 * MsNs;
    StreamClock clock(Clip::Rate);
    clock.report(0, 0);
    MixSchedule schedule(Clip::Rate);
    StartPlacement placement;
    const int voice = schedule.addVoice();
    const auto clip = silentClip(48000);
    // A click: whole, 780 frames behind its deadline; the next repeat,
    // announced at once, one whole interval after it.
    QCOMPARE(placement.place(schedule, clock, {voice, clip, 0, 0, false, 0}, 0, 300), 780);
    const qint64 second =
        placement.place(schedule, clock, {voice, clip, 0, IntervalNs, false, 0}, 0, 400);
    QCOMPARE(second - 780, IntervalNs / MsNs * Frames48PerMs);
    // The repeat after it, placed while the voice sounds, though the stream
    // could take it sooner.
    const qint64 third =
        placement.place(schedule, clock, {voice, clip, 0, 2 * IntervalNs, false, IntervalNs},
                        IntervalNs, second + 100);
    QCOMPARE(third - second, IntervalNs / MsNs * Frames48PerMs);
    // Quiet again, the voice keeps its lead while the stream's own delay
    // stays near it.
    schedule.stop(voice, third + 48000);
    qint64 later = 10 * IntervalNs;
    qint64 onGrid = later / MsNs * Frames48PerMs;
    QCOMPARE(
        placement.place(schedule, clock, {voice, clip, 0, later, false, later}, later, onGrid + 50),
        onGrid + 780);
    // The stream now takes sounds 60 ms sooner than the grid says (PipeWire's
    // reports settled): a new lead, so a click is not kept waiting.
    schedule.stop(voice, std::numeric_limits<qint64>::min());
    later = 20 * IntervalNs;
    onGrid = later / MsNs * Frames48PerMs;
    QCOMPARE(placement.place(schedule, clock, {voice, clip, 0, later, false, later}, later,
                             onGrid - 2880),
             onGrid - 2400);
    QCOMPARE(placement.leadOf(voice), -2400);
}

void TestStartPlacement::aQuietVoiceKeepsItsGrid_data()
{
    // Two starts 500 ms apart on a quiet voice, each placed some ms after its
    // deadline; the stream can first take a change 5 ms after the grid's now
    // at the first, and `shift` frames further (ahead of the grid or behind
    // it) at the second. Where the second starts, and from where in its clip.
    QTest::addColumn<int>("firstLateMs");
    QTest::addColumn<int>("secondLateMs");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("fromPos");
    QTest::newRow("a first start late while the stream opened keeps its lead")
        << 65 << 4 << 912 << 24000 + 3840 << 0;
    QTest::newRow("a start a little late sounds whole, though the reports lag by a period")
        << 0 << 5 << -2000 << 24000 + 720 << 0;
    QTest::newRow("a start far too late is cut, though the reports lag by a period")
        << 0 << 40 << -2000 << 26160 << 1440;
}

void TestStartPlacement::aQuietVoiceKeepsItsGrid()
{
    QFETCH(int, firstLateMs);
    QFETCH(int, secondLateMs);
    QFETCH(int, shift);
    QFETCH(int, at);
    QFETCH(int, fromPos);
    StreamClock clock(Clip::Rate);
    clock.report(0, 0);
    MixSchedule schedule(Clip::Rate);
    StartPlacement placement;
    const int voice = schedule.addVoice();
    const auto clip = silentClip(9600);
    const qint64 firstNow = firstLateMs * MsNs;
    const qint64 first = placement.place(schedule, clock, {voice, clip, 0, 0, false, 0}, firstNow,
                                         firstLateMs * Frames48PerMs + 240);
    const qint64 deadline = 500 * MsNs;
    const qint64 now = deadline + secondLateMs * MsNs;
    const qint64 earliest = (500 + secondLateMs) * Frames48PerMs + 240 + shift;
    QCOMPARE(
        placement.place(schedule, clock, {voice, clip, 0, deadline, false, now}, now, earliest),
        qint64(at));
    QCOMPARE(schedule.starts(voice), (std::vector<qint64>{first, at}));
    QCOMPARE(schedule.positionAt(voice, at), std::optional<qint64>(fromPos));
}

void TestStartPlacement::startsOnAServerThatTakesWholePeriodsSoundWholeOnTheirGrid()
{
    // The server takes the stream 2048 frames at a time, each period as it
    // begins, and never gives back what it took; the stream's own time lags
    // the grid by 45 ms, as it does once its reports are a second old.
    constexpr qint64 Period = 2048;
    const auto takenBy = [](qint64 ns) {
        return (ns * Frames48PerMs / MsNs / Period + 1) * Period;
    };
    StreamClock clock(Clip::Rate);
    clock.report(0, 0);
    clock.place(0);
    for (qint64 ns = 10 * MsNs; ns < 2000 * MsNs; ns += 173 * MsNs)
        clock.taken(ns, takenBy(ns));
    QCOMPARE(clock.period(), Period);
    MixSchedule schedule(Clip::Rate);
    StartPlacement placement;
    const int voice = schedule.addVoice();
    const auto clip = silentClip(9600);
    const QList<int> lateMs = {0, 2, 0, 5};
    for (int i = 0; i < lateMs.size(); ++i) {
        const qint64 deadline = (2000 + 400 * i) * MsNs;
        const qint64 now = deadline + lateMs[i] * MsNs;
        const qint64 lagging = now * Frames48PerMs / MsNs - 2160 + 240;
        placement.place(schedule, clock, {voice, clip, 0, deadline, false, now}, now, lagging,
                        clock.firstUntaken(now));
        const qint64 at = schedule.starts(voice).back();
        QVERIFY2(at >= takenBy(now), qPrintable(QStringLiteral("start %1 lands %2 frames into "
                                                               "what the server took")
                                                    .arg(i)
                                                    .arg(takenBy(now) - at)));
        QCOMPARE(schedule.positionAt(voice, at), std::optional<qint64>(0));
    }
    const std::vector<qint64> starts = schedule.starts(voice);
    for (std::size_t i = 1; i < starts.size(); ++i)
        QCOMPARE(starts[i] - starts[i - 1], 400 * Frames48PerMs);

    // A server that takes back what it took (PulseAudio) reports no period.
    StreamClock rewinding(Clip::Rate);
    rewinding.report(0, 0);
    rewinding.place(0);
    for (qint64 ns = 10 * MsNs; ns < 2000 * MsNs; ns += 173 * MsNs)
        rewinding.taken(ns, ns * Frames48PerMs / MsNs + 1237);
    QCOMPARE(rewinding.period(), qint64(0));
    QCOMPARE(rewinding.firstUntaken(2000 * MsNs), std::nullopt);
}

void TestStartPlacement::aFirstStartMovedWholeTakesItsGridAlong()
{
    constexpr qint64 IntervalNs = 700 * MsNs;
    StreamClock clock(Clip::Rate);
    clock.report(0, 0);
    MixSchedule schedule(Clip::Rate);
    StartPlacement placement;
    const int voice = schedule.addVoice();
    const auto clip = silentClip(9600);
    // A click and its announced repetition; by the time they are written the
    // stream has taken 50 ms more than it could when they were placed.
    QCOMPARE(placement.place(schedule, clock, {voice, clip, 0, 0, false, 0}, 0, 300), 780);
    placement.place(schedule, clock, {voice, clip, 0, IntervalNs, false, 0}, 0, 300);
    for (const MixSchedule::Moved& moved : schedule.keepWhole(3180))
        placement.follow(moved.voice, moved.by);
    QCOMPARE(schedule.starts(voice), (std::vector<qint64>{3180, 3180 + 700 * Frames48PerMs}));
    QCOMPARE(schedule.positionAt(voice, 3180), std::optional<qint64>(0));
    // The repetition after that, placed at its tick, keeps the interval.
    const qint64 now = 2 * IntervalNs;
    QCOMPARE(placement.place(schedule, clock, {voice, clip, 0, now, false, now}, now,
                             now / MsNs * Frames48PerMs + 300),
             3180 + 2 * 700 * Frames48PerMs);
}

void TestStartPlacement::whatAServerThatTakesWholePeriodsMayHaveTaken_data()
{
    // A server takes the stream a period at a time, each as it begins, on a
    // clock of its own that may run slow against the system's; it reports
    // how far it has taken every `reportMs`, at `phase` of a period.
    QTest::addColumn<int>("period");
    QTest::addColumn<double>("slowPpm");
    QTest::addColumn<int>("reportMs");
    QTest::addColumn<double>("phase");
    QTest::newRow("reports late in each period") << 2048 << 0.0 << 171 << 0.99;
    QTest::newRow("reports early in each period") << 2048 << 0.0 << 171 << 0.01;
    QTest::newRow("reports at every phase, a desktop's 1024 frames") << 1024 << 0.0 << 173 << -1.0;
    QTest::newRow("a report every 1.5 s, as libpulse settles to") << 1024 << 0.0 << 1500 << -1.0;
    QTest::newRow("a headless server's clock losing time on a busy machine")
        << 1024 << 3000.0 << 1500 << -1.0;
}

// Never before what the server has taken by then (a start placed there
// would lose its head), and never far beyond it (a click would wait).
void TestStartPlacement::whatAServerThatTakesWholePeriodsMayHaveTaken()
{
    QFETCH(int, period);
    QFETCH(double, slowPpm);
    QFETCH(int, reportMs);
    QFETCH(double, phase);
    const qint64 p = period;
    const auto serverFrames = [&](qint64 ns) { return ns * 48e-6 * (1 - slowPpm * 1e-6); };
    const auto takenBy = [&](qint64 ns) {
        return (static_cast<qint64>(serverFrames(ns)) / p + 1) * p;
    };
    const double periodNs = p / 48e-6 / (1 - slowPpm * 1e-6);
    std::vector<qint64> reports;
    for (int k = 0; k * reportMs < 30'000; ++k) {
        const double nominal = (10 + k * reportMs) * 1e6;
        const double at = phase >= 0 ? phase : k * 0.618034 - std::floor(k * 0.618034);
        reports.push_back(static_cast<qint64>((std::floor(nominal / periodNs) + at) * periodNs));
    }
    StreamClock clock(Clip::Rate);
    clock.report(0, 0);
    clock.place(0);
    std::size_t next = 0;
    for (qint64 ns = 0; ns < 30'000 * MsNs; ns += MsNs) {
        for (; next < reports.size() && reports[next] <= ns; ++next)
            clock.taken(reports[next], takenBy(reports[next]));
        if (next < 2)
            continue;
        const qint64 untaken = clock.firstUntaken(ns).value_or(0);
        if (untaken < takenBy(ns))
            QFAIL(qPrintable(QStringLiteral("at %1 ms: %2 frames taken beyond it")
                                 .arg(ns / 1e6)
                                 .arg(takenBy(ns) - untaken)));
        if (untaken > takenBy(ns) + 2 * p + Clip::Rate / 100)
            QFAIL(qPrintable(QStringLiteral("at %1 ms: %2 frames beyond what is taken")
                                 .arg(ns / 1e6)
                                 .arg(untaken - takenBy(ns))));
    }
}

QTEST_GUILESS_MAIN(TestStartPlacement)
#include "TestStartPlacement.moc"
