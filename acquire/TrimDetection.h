// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <cstdint>
#include <vector>

// Where the sound of a take begins and ends: the first and last stretch
// clearly above the take's own noise floor, with a little kept on each side
// so that no breath or consonant is cut.
namespace TrimDetection {

constexpr int WindowMs = 10;
constexpr int KeptMs = 50;
// How far above the floor (its quietest tenth) sound has to rise.
constexpr double OverFloorDb = 12.0;
constexpr double StandsOutDb = 6.0;

struct Range {
    qint64 first = 0; // frames
    qint64 end = 0;   // one past the last frame kept
};

// The whole take when nothing in it stands out.
Range detect(const std::vector<int16_t>& samples, int rate);

} // namespace TrimDetection
