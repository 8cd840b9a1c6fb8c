// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InputLevels.h"

// What the recorder's level meter shows, from the blocks of input level it
// is fed at each of its steps: the peak jumps up at once and falls back
// slowly, so a short sound can be read; the RMS follows the input; the clip
// lamp stays lit for a while after any sample at full scale.
class LevelMeter {
public:
    static constexpr double FloorDb = -60.0;
    static constexpr double PeakFallDbPerSecond = 20.0;
    static constexpr int ClipHoldMs = 2000;

    // One step of `elapsedMs` in which `block` was heard.
    void feed(const LevelBlock& block, int elapsedMs);

    // dBFS, never below FloorDb.
    double peakDb() const { return m_peakDb; }
    double rmsDb() const { return m_rmsDb; }
    bool clipLit() const { return m_clipLeftMs > 0; }

    static double toDb(double fraction);

private:
    double m_peakDb = FloorDb;
    double m_rmsDb = FloorDb;
    int m_clipLeftMs = 0;
};
