// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <chrono>

// The program's one monotonic clock, in nanoseconds. The timers' deadlines
// and the sound path's placement of starts are read on it, so a deadline a
// timer hands over means the same moment to the mixer; the wall clock may
// jump, this one never does.
namespace MonotonicClock {

inline qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace MonotonicClock
