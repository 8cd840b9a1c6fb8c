// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <deque>
#include <optional>

// Turns moments on the system's monotonic clock (the timers' deadlines) into
// frames of an output stream that runs on the sound card's clock.
//
// Starts are placed from one anchor, `rate` frames a second, so a grid of
// deadlines becomes a grid of frames exact to the sample. The server's
// reports of where the stream is only steer that line; they never place a
// start themselves. They are not steady enough for it: PulseAudio's saw by
// tens of milliseconds between its timing updates; PipeWire's (at a
// desktop's 2048-frame period) fall behind by over a hundred milliseconds in
// the first seconds of a stream and wander by tens of milliseconds after,
// while the stream itself plays on steadily.
//
// So the reports are averaged ten seconds at a time, and a straight line
// through up to an hour of those averages tells how fast the card runs
// against the system's clock. The grid follows that rate once the line
// knows it to a few parts per million, turning about the present so that no
// start moves by more than the rate changes it; a card that runs 100 ppm off
// then keeps every start as near its deadline as it was at the anchor. The
// anchor moves to the reports only when they jump far away and stay there (a
// stream that stood still); the first seconds of a stream only anchor it.
//
// A server that takes the stream a whole period at a time and never gives
// back what it took (PipeWire's) makes a change written behind what it has
// taken fall silent up to the next period, though the stream's time says it
// is still ahead of what sounds: that time lags by up to a period once its
// reports are a second old. Such a server's reports of how far it has taken
// the stream are exact, all multiples of its period. Since its latest one it
// may have begun a period at any moment, and another at each period after
// that: so it has taken at most a period more than that report and the
// frames of the time since. This holds whatever the phase of its periods,
// however few its reports, and when its own clock runs slow against the
// system's (a headless server on a busy machine loses time): the grid never
// enters into it. A server that takes back what it took (PulseAudio rewinds)
// reports no such period.
class StreamClock {
public:
    explicit StreamClock(int rate) : m_rate(rate) {}

    // The server's report: frame `frame` sounds at `ns`.
    void report(qint64 ns, qint64 frame);
    // The frame on which a start due at `deadlineNs` sounds. Without an
    // anchor yet, the latest report gives it.
    qint64 place(qint64 deadlineNs);
    // The server's report: it had taken the frames before `frame` at `ns`.
    void taken(qint64 ns, qint64 frame);
    // The first frame a server that takes whole periods may not yet have
    // taken at `nowNs`; none for a server that takes back what it took.
    std::optional<qint64> firstUntaken(qint64 nowNs) const;
    // The server's period in frames, once its reports show one; else 0.
    qint64 period() const;
    // Forget everything learnt (a new stream).
    void reset();
    // Changes with every reset: a new stream's frames.
    int generation() const { return m_generation; }

    // How fast the card is taken to run against the system's clock, in
    // parts per million.
    double ppm() const { return m_ppm; }

    static constexpr qint64 SettleNs = 20'000'000'000;
    static constexpr qint64 BucketNs = 10'000'000'000;
    static constexpr int RateBuckets = 360;
    static constexpr int MinRateBuckets = 6;
    // How well the line must know the rate before the grid follows it.
    static constexpr double RateKnownPpm = 10;
    // Beyond this a card is not off: its reports are.
    static constexpr double MaxPpm = 500;
    static constexpr qint64 JumpNs = 500'000'000;
    static constexpr int JumpReports = 3;
    // Periods a server may run at (1.3 to 170 ms at 48 kHz); a server whose
    // reports share no such factor takes back what it took.
    static constexpr qint64 MinPeriodFrames = 64;
    static constexpr qint64 MaxPeriodFrames = 8192;
    static constexpr int PeriodReports = 2;

private:
    struct Bucket {
        qint64 startNs = 0;
        double ns = 0;     // mean time of the reports in it
        double offset = 0; // mean of frame - rate * time
        int count = 0;
    };
    double offsetOf(qint64 ns, qint64 frame) const;
    double frameAt(qint64 ns) const;
    void anchor(qint64 ns, double frame);
    void steer(qint64 ns);

    int m_rate;
    bool m_anchored = false;
    qint64 m_anchorNs = 0;
    double m_anchorFrame = 0;
    double m_ppm = 0;
    std::optional<qint64> m_lastNs;
    qint64 m_lastFrame = 0;
    Bucket m_open;
    std::deque<Bucket> m_buckets;
    int m_jumped = 0;
    int m_generation = 0;
    // What the server reported taking: the factor its reports share, and
    // the latest.
    qint64 m_takenFactor = 0;
    int m_takenReports = 0;
    qint64 m_lastTakenNs = 0;
    qint64 m_lastTaken = 0;
};
