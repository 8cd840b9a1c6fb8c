// SPDX-License-Identifier: GPL-3.0-or-later
#include "LevelMeter.h"

#include <algorithm>
#include <cmath>

double LevelMeter::toDb(double fraction)
{
    return fraction > 0 ? std::max(FloorDb, 20.0 * std::log10(fraction)) : FloorDb;
}

void LevelMeter::feed(const LevelBlock& block, int elapsedMs)
{
    const double fallen = m_peakDb - PeakFallDbPerSecond * elapsedMs / 1000.0;
    m_clipLeftMs = std::max(0, m_clipLeftMs - elapsedMs);
    if (block.frames == 0) {
        // Nothing heard (no input, or it has not delivered yet): the meter
        // sinks as it does in silence.
        m_peakDb = std::max(FloorDb, fallen);
        m_rmsDb = FloorDb;
        return;
    }
    m_peakDb = std::max({FloorDb, fallen, toDb(block.peak)});
    m_rmsDb = toDb(block.rms);
    if (block.clipped)
        m_clipLeftMs = ClipHoldMs;
}
