// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoudnessMeasurement.h"

#include "SoundFile.h"

#include <QFile>

#include <ebur128.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace LoudnessMeasurement {

namespace {
// These are frames per read, so a 6-channel file reads 49152 floats per chunk.
constexpr sf_count_t ChunkFrames = 8192;

struct StateFree {
    // ebur128_destroy() takes a pointer to the pointer, hence &state.
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using State = std::unique_ptr<ebur128_state, StateFree>;
struct FileClose {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using File = std::unique_ptr<SNDFILE, FileClose>;

int measuredChannels(int fileChannels)
{
    // Mono stays one channel; stereo and anything wider are measured as two, so 6 channels give 2.
    return fileChannels == 1 ? 1 : 2;
}

// Reads up to `frames` frames as the measurement's channels: a mono file is
// measured once and counted on both sides; more than two channels are mixed
// down to both sides alike. Returns the frames read.
sf_count_t readFrames(SNDFILE* file, int channels, sf_count_t frames, std::vector<float>& in,
                      std::vector<float>& out)
{
    in.resize(static_cast<std::size_t>(frames * channels));
    const sf_count_t got = sf_readf_float(file, in.data(), frames);
    if (got <= 0)
        return 0;
    const int outChannels = measuredChannels(channels);
    out.resize(static_cast<std::size_t>(got * outChannels));
    for (sf_count_t f = 0; f < got; ++f) {
        const float* s = in.data() + f * channels;
        // Up to two channels are copied as they are; NaN or infinite samples count as silence.
        if (channels <= 2) {
            for (int c = 0; c < channels; ++c)
                out[std::size_t(f * outChannels + c)] = std::isfinite(s[c]) ? s[c] : 0.0f;
        } else {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += std::isfinite(s[c]) ? s[c] : 0.0f;
            // Wider files are mixed down as the mean: four channels of 0.4, 0.4, 0 and 0 give 0.2
            // on both sides.
            out[std::size_t(2 * f)] = out[std::size_t(2 * f + 1)] = sum / float(channels);
        }
    }
    return got;
}

float peakOf(const float* samples, std::size_t count)
{
    float peak = 0;
    for (std::size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}
} // namespace

std::optional<Loudness> ofFile(const QString& path)
{
    // The player's own checks first: what it refuses has no loudness.
    if (!SoundFile::Decoder::open(path))
        return std::nullopt;
    SF_INFO info{};
    const File file(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    // A file with zero or negative channels or rate cannot be measured.
    if (!file || info.channels <= 0 || info.samplerate <= 0)
        return std::nullopt;
    const int channels = measuredChannels(info.channels);
    // The state measures integrated loudness and true peak at the file's own rate.
    const State state(ebur128_init(unsigned(channels), static_cast<unsigned long>(info.samplerate),
                                   EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    if (!state)
        return std::nullopt;
    // The one channel is weighed as both sides, matching the mono case of readFrames().
    if (info.channels == 1)
        ebur128_set_channel(state.get(), 0, EBUR128_DUAL_MONO);

    std::vector<float> in;
    std::vector<float> out;
    float samplePeak = 0;
    for (;;) {
        const sf_count_t got = readFrames(file.get(), info.channels, ChunkFrames, in, out);
        if (got <= 0)
            break;
        // A failed add gives no loudness at all, not a partial one.
        if (ebur128_add_frames_float(state.get(), out.data(), std::size_t(got)) != EBUR128_SUCCESS)
            return std::nullopt;
        // The sample peak is taken over the measured samples, so after any mixdown.
        samplePeak = std::max(samplePeak, peakOf(out.data(), out.size()));
    }
    double lufs = 0;
    // An all-zero file has no peak to take a logarithm of, and a non-finite loudness gives no
    // result.
    if (ebur128_loudness_global(state.get(), &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs) ||
        samplePeak <= 0)
        return std::nullopt;
    // The true peak never reports below the sample peak, and a channel whose true peak fails keeps
    // that floor.
    double truePeak = samplePeak;
    for (int c = 0; c < channels; ++c) {
        double channelPeak = 0;
        if (ebur128_true_peak(state.get(), unsigned(c), &channelPeak) == EBUR128_SUCCESS)
            truePeak = std::max(truePeak, channelPeak);
    }
    // The peak is given in decibels of full scale: 1.0 gives 0, and 0.5 gives about -6.02.
    return Loudness{lufs, 20.0 * std::log10(truePeak)};
}

} // namespace LoudnessMeasurement
