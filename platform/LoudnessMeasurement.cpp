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
constexpr sf_count_t ChunkFrames = 8192;
// The true peak is looked for only where the samples come within this of
// their loudest: 4x oversampling finds peaks a few dB over the samples at
// most, so quieter stretches cannot hold the loudest one. This keeps a long
// phrase's measurement quick; the oversampling is most of its cost.
constexpr float CandidateFraction = 0.5f; // -6 dB
// History given to the oversampling filter before a stretch it looks at.
constexpr sf_count_t FilterLead = 64;

struct StateFree {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using State = std::unique_ptr<ebur128_state, StateFree>;
struct FileClose {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using File = std::unique_ptr<SNDFILE, FileClose>;

File openFile(const QString& path, SF_INFO& info)
{
    info = SF_INFO{};
    return File(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
}

// As the mixer plays it: a mono file is measured once and counted on both
// sides; more than two channels are mixed down to both sides alike.
State newState(int fileChannels, int rate, int mode)
{
    const unsigned channels = fileChannels == 1 ? 1 : 2;
    State state(ebur128_init(channels, static_cast<unsigned long>(rate), mode));
    if (state && fileChannels == 1)
        ebur128_set_channel(state.get(), 0, EBUR128_DUAL_MONO);
    return state;
}

// Reads up to `frames` frames as the measurement's channels; returns the
// frames read.
sf_count_t readFrames(SNDFILE* file, int channels, sf_count_t frames, std::vector<float>& in,
                      std::vector<float>& out)
{
    in.resize(static_cast<std::size_t>(frames * channels));
    const sf_count_t got = sf_readf_float(file, in.data(), frames);
    if (got <= 0)
        return 0;
    const int outChannels = channels == 1 ? 1 : 2;
    out.resize(static_cast<std::size_t>(got * outChannels));
    for (sf_count_t f = 0; f < got; ++f) {
        const float* s = in.data() + f * channels;
        if (channels <= 2) {
            for (int c = 0; c < channels; ++c)
                out[std::size_t(f * outChannels + c)] = std::isfinite(s[c]) ? s[c] : 0.0f;
        } else {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += std::isfinite(s[c]) ? s[c] : 0.0f;
            out[std::size_t(2 * f)] = out[std::size_t(2 * f + 1)] = sum / float(channels);
        }
    }
    return got;
}

float peakOf(const std::vector<float>& samples)
{
    float peak = 0;
    for (const float s : samples)
        peak = std::max(peak, std::abs(s));
    return peak;
}
} // namespace

std::optional<Loudness> ofFile(const QString& path)
{
    // The player's own checks first: what it refuses has no loudness.
    if (!SoundFile::Decoder::open(path))
        return std::nullopt;
    SF_INFO info{};
    File file = openFile(path, info);
    if (!file || info.channels <= 0 || info.samplerate <= 0)
        return std::nullopt;
    State integrated = newState(info.channels, info.samplerate, EBUR128_MODE_I);
    if (!integrated)
        return std::nullopt;
    std::vector<float> in;
    std::vector<float> out;
    std::vector<float> chunkPeaks;
    for (;;) {
        const sf_count_t got = readFrames(file.get(), info.channels, ChunkFrames, in, out);
        if (got <= 0)
            break;
        if (ebur128_add_frames_float(integrated.get(), out.data(), std::size_t(got)) !=
            EBUR128_SUCCESS)
            return std::nullopt;
        chunkPeaks.push_back(peakOf(out));
        if (got < ChunkFrames)
            break;
    }
    double lufs = 0;
    if (chunkPeaks.empty() || ebur128_loudness_global(integrated.get(), &lufs) != EBUR128_SUCCESS ||
        !std::isfinite(lufs))
        return std::nullopt;
    const float samplePeak = *std::max_element(chunkPeaks.begin(), chunkPeaks.end());
    if (samplePeak <= 0)
        return std::nullopt;

    // The true peak, over each run of chunks near the loudest samples.
    double truePeak = samplePeak;
    for (std::size_t k = 0; k < chunkPeaks.size();) {
        if (chunkPeaks[k] < samplePeak * CandidateFraction) {
            ++k;
            continue;
        }
        std::size_t runEnd = k;
        while (runEnd < chunkPeaks.size() && chunkPeaks[runEnd] >= samplePeak * CandidateFraction)
            ++runEnd;
        const sf_count_t from = std::max<sf_count_t>(0, sf_count_t(k) * ChunkFrames - FilterLead);
        sf_count_t left = sf_count_t(runEnd) * ChunkFrames - from;
        State peaks = newState(info.channels, info.samplerate, EBUR128_MODE_TRUE_PEAK);
        if (!peaks || sf_seek(file.get(), from, SEEK_SET) < 0)
            return std::nullopt;
        while (left > 0) {
            const sf_count_t got =
                readFrames(file.get(), info.channels, std::min(left, ChunkFrames), in, out);
            if (got <= 0)
                break;
            ebur128_add_frames_float(peaks.get(), out.data(), std::size_t(got));
            left -= got;
        }
        for (unsigned c = 0; c < (info.channels == 1 ? 1u : 2u); ++c) {
            double channelPeak = 0;
            if (ebur128_true_peak(peaks.get(), c, &channelPeak) == EBUR128_SUCCESS)
                truePeak = std::max(truePeak, channelPeak);
        }
        k = runEnd;
    }
    return Loudness{lufs, 20.0 * std::log10(truePeak)};
}

} // namespace LoudnessMeasurement
