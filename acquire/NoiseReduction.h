// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

// A take with its steady background noise (the room's hum, the
// microphone's hiss) lowered, the way the owner would with a noise gate
// before saving: the sound itself keeps its level and its place.
namespace NoiseReduction {

// Frames the cleaner works in; its noise estimate settles within the first
// few hundred milliseconds of a take.
constexpr int FrameMs = 20;

// Mono 16-bit samples at `rate` in, as many out, sample for sample in
// place. Nothing in, nothing out; a rate it cannot work at gives the
// samples back as they are.
std::vector<int16_t> cleaned(const std::vector<int16_t>& samples, int rate);

} // namespace NoiseReduction
