// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrimDetection.h"

#include <algorithm>
#include <cmath>

namespace TrimDetection {

Range detect(const std::vector<int16_t>& samples, int rate)
{
    const auto total = static_cast<qint64>(samples.size());
    const Range whole{0, total};
    // At 44100 Hz a window is 441 frames; never less than one.
    const qint64 window = std::max<qint64>(1, qint64(rate) * WindowMs / 1000);
    // A take shorter than two windows, or with no valid rate, is kept whole.
    if (rate <= 0 || total < 2 * window)
        return whole;
    std::vector<double> levels; // dBFS of each window's RMS
    // The last window may be shorter; its RMS divides by its own length.
    for (qint64 at = 0; at < total; at += window) {
        const qint64 to = std::min(total, at + window);
        double sum = 0;
        for (qint64 i = at; i < to; ++i)
            sum += double(samples[std::size_t(i)]) * samples[std::size_t(i)];
        const double rms = std::sqrt(sum / double(to - at)) / 32768.0;
        // A silent window counts as -120 dB, since log10 of zero is undefined.
        levels.push_back(rms > 0 ? 20 * std::log10(rms) : -120.0);
    }
    std::vector<double> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    // The floor is the level a tenth of the way up: with 50 windows it is sorted[5].
    const double floor = sorted[sorted.size() / 10];
    const double loudest = sorted.back();
    // Nothing stands out (sound throughout, or none at all): keep it whole.
    if (loudest - floor < StandsOutDb)
        return whole;
    // Half-way up to the loudest for a voice that barely clears the room.
    const double threshold = floor + std::min(OverFloorDb, (loudest - floor) / 2);
    const auto isSound = [threshold](double level) { return level > threshold; };
    const auto firstLoud = std::find_if(levels.begin(), levels.end(), isSound);
    if (firstLoud == levels.end())
        return whole;
    const auto lastLoud = std::find_if(levels.rbegin(), levels.rend(), isSound);
    const qint64 kept = qint64(rate) * KeptMs / 1000;
    const qint64 first = (firstLoud - levels.begin()) * window;
    // rend() - lastLoud is the last loud window's index plus one, so `end` lies one past that
    // window, clipped to the take.
    const qint64 end = std::min(total, (levels.rend() - lastLoud) * window);
    // 50 ms is added on each side, but never beyond the take's ends.
    return {std::max<qint64>(0, first - kept), std::min(total, end + kept)};
}

} // namespace TrimDetection
