// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <deque>
#include <optional>

// Tells which frame of an output stream sounds at a moment on the system's
// monotonic clock (the timers' deadlines), from the server's reports, and
// how fast the sound card runs against that clock.
//
// The reports are not steady: PulseAudio's saw by tens of milliseconds
// between its timing updates; PipeWire's (at a desktop's 2048-frame period)
// run ahead by up to a hundred milliseconds in the first seconds of a
// stream, then wander by tens of milliseconds, while the stream itself plays
// on steadily. So where the stream is now is the mean of the last seconds of
// reports, good for placing a new sound; a grid of repeats is not placed
// from it start by start, but from its own anchor at the rate given here
// (see StartPlacement).
//
// The rate: the reports are averaged ten seconds at a time, and a straight
// line through up to an hour of those averages tells how fast the card runs.
// It is taken once the line knows it to a few parts per million; the first
// seconds of a stream are left out.
class StreamClock {
public:
    explicit StreamClock(int rate) : m_rate(rate) {}

    // The server's report: frame `frame` sounds at `ns`.
    void report(qint64 ns, qint64 frame);
    // The frame that sounds at `ns`, from the recent reports (0 without any).
    qint64 frameAt(qint64 ns) const;
    // How fast the card runs against the system's clock, in parts per million.
    double ppm() const { return m_ppm; }
    // Forget everything learnt (a new stream).
    void reset();

    static constexpr qint64 LevelNs = 2'000'000'000;
    static constexpr qint64 SettleNs = 20'000'000'000;
    static constexpr qint64 BucketNs = 10'000'000'000;
    static constexpr int RateBuckets = 360;
    static constexpr int MinRateBuckets = 6;
    // How well the line must know the rate before it is taken.
    static constexpr double RateKnownPpm = 10;
    // Beyond this a card is not off: its reports are.
    static constexpr double MaxPpm = 500;

private:
    struct Report {
        qint64 ns = 0;
        double offset = 0; // frame - nominal rate * time
    };
    struct Bucket {
        qint64 startNs = 0;
        double ns = 0;     // mean time of the reports in it
        double offset = 0; // mean offset of the reports in it
        int count = 0;
    };
    double offsetOf(qint64 ns, qint64 frame) const;
    void steer();

    int m_rate;
    double m_ppm = 0;
    std::optional<qint64> m_firstNs;
    std::deque<Report> m_recent;
    double m_recentSum = 0;
    Bucket m_open;
    std::deque<Bucket> m_buckets;
};
