// SPDX-License-Identifier: GPL-3.0-or-later
#include "StreamClock.h"

#include <algorithm>
#include <cmath>
#include <numeric>

double StreamClock::offsetOf(qint64 ns, qint64 frame) const
{
    // The offset is the frame minus what the nominal rate alone gives for the time since zero. For
    // example, at 48000 frames a second, a report of frame 48010 at 1 s has offset 10. A card at
    // exactly the nominal rate keeps this constant, so its slope over time is the rate error.
    return static_cast<double>(frame) - static_cast<double>(ns) * m_rate / 1e9;
}

double StreamClock::frameAt(qint64 ns) const
{
    // The line runs through the anchor at the nominal rate, scaled by the ppm. For example, at
    // 48000 and 100 ppm, one second after the anchor gives 48004.8 frames past it.
    return m_anchorFrame + static_cast<double>(ns - m_anchorNs) * m_rate * (1 + m_ppm * 1e-6) / 1e9;
}

void StreamClock::anchor(qint64 ns, double frame)
{
    m_anchored = true;
    m_anchorNs = ns;
    m_anchorFrame = frame;
}

void StreamClock::reset()
{
    // StartPlacement compares this with the generation it stored, so leads taken on the old stream
    // are taken anew.
    ++m_generation;
    m_anchored = false;
    m_ppm = 0;
    m_lastNs.reset();
    m_open = {};
    m_buckets.clear();
    m_jumped = 0;
    m_takenFactor = 0;
    m_takenReports = 0;
    m_lastTakenNs = 0;
    m_lastTaken = 0;
}

void StreamClock::report(qint64 ns, qint64 frame)
{
    m_lastNs = ns;
    m_lastFrame = frame;
    // Until anchored, only the latest report is kept; place() anchors on it.
    if (!m_anchored)
        return;
    // A stream that stood still or skipped: the reports part from the grid
    // by far more than they ever scatter, and stay there.
    if (std::abs(frame - frameAt(ns)) > JumpNs * m_rate / 1'000'000'000) {
        // Only JumpReports far reports in a row re-anchor; any report back near the grid sets the
        // count to zero again.
        if (++m_jumped < JumpReports)
            return;
        m_jumped = 0;
        m_open = {};
        m_buckets.clear();
        anchor(ns, static_cast<double>(frame));
        return;
    }
    m_jumped = 0;
    // After each new anchor, a stream's first SettleNs feeds no bucket, as a jump empties them.
    if (ns - m_anchorNs < SettleNs && m_buckets.empty())
        return;
    // A bucket closes on the first report BucketNs after its own first. Only RateBuckets are kept
    // (an hour of 10 s buckets), and the line is refitted after each close.
    if (m_open.count > 0 && ns - m_open.startNs >= BucketNs) {
        m_buckets.push_back(m_open);
        if (static_cast<int>(m_buckets.size()) > RateBuckets)
            m_buckets.pop_front();
        m_open = {};
        steer(ns);
    }
    if (m_open.count == 0)
        m_open.startNs = ns;
    ++m_open.count;
    // Running means, so no sums of large nanosecond values are kept.
    m_open.ns += (static_cast<double>(ns) - m_open.ns) / m_open.count;
    m_open.offset += (offsetOf(ns, frame) - m_open.offset) / m_open.count;
}

void StreamClock::steer(qint64 ns)
{
    const int n = static_cast<int>(m_buckets.size());
    // At least MinRateBuckets, and never fewer than 3, since the scatter divides by n - 2.
    if (n < std::max(MinRateBuckets, 3))
        return;
    // A straight line through the averages, time measured from the first.
    const double t0 = m_buckets.front().ns;
    double meanT = 0, meanY = 0;
    for (const Bucket& b : m_buckets) {
        meanT += (b.ns - t0) / n;
        meanY += b.offset / n;
    }
    double stt = 0, sty = 0;
    for (const Bucket& b : m_buckets) {
        stt += (b.ns - t0 - meanT) * (b.ns - t0 - meanT);
        sty += (b.ns - t0 - meanT) * (b.offset - meanY);
    }
    if (stt <= 0)
        return;
    const double slope = sty / stt; // frames per nanosecond beyond the nominal rate
    double squares = 0;
    for (const Bucket& b : m_buckets) {
        const double residual = b.offset - (meanY + slope * (b.ns - t0 - meanT));
        squares += residual * residual;
    }
    // The residuals' standard deviation, with two degrees of freedom spent on the line.
    const double scatter = std::sqrt(squares / (n - 2));
    // Turns frames per nanosecond into ppm: 4.8e-9 at 48000 a second is 4.8 frames a second, which
    // is 100 ppm.
    const double toPpm = 1e9 / m_rate * 1e6;
    const double ppm = std::clamp(slope * toPpm, -MaxPpm, MaxPpm);
    const double ppmError = scatter / std::sqrt(stt) * toPpm;
    // The grid follows only a well known rate (error at most 10 ppm) that differs by more than
    // both 0.1 ppm and three times its error.
    if (ppmError > RateKnownPpm || std::abs(ppm - m_ppm) <= std::max(0.1, 3 * ppmError))
        return;
    // The grid turns about now: what is placed near now stays where it was.
    anchor(ns, frameAt(ns));
    // This is set after re-anchoring, because frameAt(ns) must still use the old rate, or the grid
    // would jump at now.
    m_ppm = ppm;
}

void StreamClock::taken(qint64 ns, qint64 frame)
{
    // Only positive frames count toward the factor and the number of reports.
    if (frame <= 0)
        return;
    // The factor shrinks to what all reports share: 2048, 4096 and 6144 give 2048. One report of
    // 2050 drops it to 2, and period() is then 0 until reset().
    m_takenFactor = std::gcd(m_takenFactor, frame);
    ++m_takenReports;
    if (m_takenReports > 1 && ns < m_lastTakenNs)
        return; // older than the one already known
    m_lastTakenNs = ns;
    m_lastTaken = frame;
}

qint64 StreamClock::period() const
{
    // The factor must come from at least PeriodReports reports and lie in
    // MinPeriodFrames..MaxPeriodFrames.
    const bool shown = m_takenReports >= PeriodReports && m_takenFactor >= MinPeriodFrames &&
                       m_takenFactor <= MaxPeriodFrames;
    return shown ? m_takenFactor : 0;
}

std::optional<qint64> StreamClock::firstUntaken(qint64 nowNs) const
{
    const qint64 p = period();
    if (p == 0)
        return std::nullopt;
    // Taken since the report: a period each period, the next perhaps just
    // after it.
    const qint64 since = std::max<qint64>(0, nowNs - m_lastTakenNs) * m_rate / 1'000'000'000;
    // For example, with 8192 taken, 50 ms since, 48000 a second and a period of 2048: 8192 + 2400
    // + 2048 = 12640.
    return m_lastTaken + since + p;
}

qint64 StreamClock::place(qint64 deadlineNs)
{
    // The first place() without an anchor anchors on the latest report; with no report yet, it
    // gives frame 0.
    if (!m_anchored) {
        if (!m_lastNs)
            return 0;
        anchor(*m_lastNs, static_cast<double>(m_lastFrame));
    }
    return std::llround(frameAt(deadlineNs));
}
