// SPDX-License-Identifier: GPL-3.0-or-later
#include "StreamClock.h"

#include <algorithm>
#include <cmath>

double StreamClock::offsetOf(qint64 ns, qint64 frame) const
{
    return static_cast<double>(frame) - static_cast<double>(ns) * m_rate / 1e9;
}

void StreamClock::reset()
{
    m_ppm = 0;
    m_firstNs.reset();
    m_recent.clear();
    m_recentSum = 0;
    m_open = {};
    m_buckets.clear();
}

void StreamClock::report(qint64 ns, qint64 frame)
{
    if (!m_firstNs)
        m_firstNs = ns;
    const double offset = offsetOf(ns, frame);
    m_recent.push_back({ns, offset});
    m_recentSum += offset;
    while (m_recent.front().ns < ns - LevelNs) {
        m_recentSum -= m_recent.front().offset;
        m_recent.pop_front();
    }
    if (ns - *m_firstNs < SettleNs)
        return;
    if (m_open.count > 0 && ns - m_open.startNs >= BucketNs) {
        m_buckets.push_back(m_open);
        if (static_cast<int>(m_buckets.size()) > RateBuckets)
            m_buckets.pop_front();
        m_open = {};
        steer();
    }
    if (m_open.count == 0)
        m_open.startNs = ns;
    ++m_open.count;
    m_open.ns += (static_cast<double>(ns) - m_open.ns) / m_open.count;
    m_open.offset += (offset - m_open.offset) / m_open.count;
}

qint64 StreamClock::frameAt(qint64 ns) const
{
    if (m_recent.empty())
        return 0;
    const double level = m_recentSum / static_cast<double>(m_recent.size());
    const qint64 latest = m_recent.back().ns;
    // From the latest report on, at the card's rate.
    return std::llround(static_cast<double>(latest) * m_rate / 1e9 + level +
                        static_cast<double>(ns - latest) * m_rate * (1 + m_ppm * 1e-6) / 1e9);
}

void StreamClock::steer()
{
    const int n = static_cast<int>(m_buckets.size());
    if (n < std::max(MinRateBuckets, 3))
        return;
    // A straight line through the averages.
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
    const double scatter = std::sqrt(squares / (n - 2));
    const double toPpm = 1e9 / m_rate * 1e6;
    const double ppm = std::clamp(slope * toPpm, -MaxPpm, MaxPpm);
    const double ppmError = scatter / std::sqrt(stt) * toPpm;
    // Taken only when the line tells it apart from the rate in use: a grid
    // that changes rate turns, and needlessly turning grids would wobble
    // their starts by a sample.
    if (ppmError <= RateKnownPpm && std::abs(ppm - m_ppm) > std::max(0.1, 3 * ppmError))
        m_ppm = ppm;
}
