// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoudnessMeasurement.h"

#include "SoundFile.h"

#include <QFile>

#include <ebur128.h>
#include <sndfile.h>

#include <cmath>
#include <memory>
#include <vector>

namespace LoudnessMeasurement {

namespace {
constexpr sf_count_t ChunkFrames = 8192;

struct StateFree {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
struct FileClose {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
} // namespace

std::optional<Loudness> ofFile(const QString& path)
{
    // The player's own checks first: what it refuses has no loudness.
    if (!SoundFile::Decoder::open(path))
        return std::nullopt;
    SF_INFO info{};
    std::unique_ptr<SNDFILE, FileClose> file(
        sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    if (!file || info.channels <= 0 || info.samplerate <= 0)
        return std::nullopt;
    std::unique_ptr<ebur128_state, StateFree> state(ebur128_init(
        2, static_cast<unsigned long>(info.samplerate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    if (!state)
        return std::nullopt;
    const int channels = info.channels;
    std::vector<float> in(static_cast<std::size_t>(ChunkFrames * channels));
    std::vector<float> stereo(static_cast<std::size_t>(ChunkFrames * 2));
    sf_count_t total = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(file.get(), in.data(), ChunkFrames);
        if (got <= 0)
            break;
        for (sf_count_t f = 0; f < got; ++f) {
            const float* s = in.data() + f * channels;
            float left = 0;
            float right = 0;
            if (channels == 1) {
                left = right = s[0];
            } else if (channels == 2) {
                left = s[0];
                right = s[1];
            } else {
                for (int c = 0; c < channels; ++c)
                    left += s[c];
                left = right = left / static_cast<float>(channels);
            }
            stereo[static_cast<std::size_t>(2 * f)] = std::isfinite(left) ? left : 0.0f;
            stereo[static_cast<std::size_t>(2 * f + 1)] = std::isfinite(right) ? right : 0.0f;
        }
        if (ebur128_add_frames_float(state.get(), stereo.data(), static_cast<std::size_t>(got)) !=
            EBUR128_SUCCESS)
            return std::nullopt;
        total += got;
        if (got < ChunkFrames)
            break;
    }
    if (total == 0)
        return std::nullopt;
    double lufs = 0;
    if (ebur128_loudness_global(state.get(), &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs))
        return std::nullopt;
    double peak = 0;
    for (unsigned int c = 0; c < 2; ++c) {
        double channelPeak = 0;
        if (ebur128_true_peak(state.get(), c, &channelPeak) != EBUR128_SUCCESS)
            return std::nullopt;
        peak = std::max(peak, channelPeak);
    }
    if (peak <= 0)
        return std::nullopt;
    return Loudness{lufs, 20.0 * std::log10(peak)};
}

} // namespace LoudnessMeasurement
