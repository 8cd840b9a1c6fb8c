// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoudnessMeasurement.h"

#include "LoudnessMeter.h"
#include "SoundFile.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace LoudnessMeasurement {

namespace {
constexpr sf_count_t ChunkFrames = 8192;
// The true peak is looked for only where the samples come within this of
// their loudest so far: 4x oversampling finds peaks a few dB over the
// samples at most, so quieter stretches cannot hold the loudest one. The
// loudest so far is never above the loudest of all, so no stretch that
// could hold the peak is passed over.
constexpr float CandidateFraction = 0.5f; // -6 dB

struct FileClose {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using File = std::unique_ptr<SNDFILE, FileClose>;

// Reads up to `frames` frames as the measurement's channels (a mono file
// stays one channel, counted on both sides; more than two are mixed down
// to both sides alike); returns the frames read.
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
    File file(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    if (!file || info.channels <= 0 || info.samplerate <= 0)
        return std::nullopt;
    // One pass: a compressed file is decoded once.
    LoudnessMeter meter(info.channels == 1 ? 1 : 2, info.samplerate);
    std::vector<float> in;
    std::vector<float> out;
    float loudest = 0;
    for (;;) {
        const sf_count_t got = readFrames(file.get(), info.channels, ChunkFrames, in, out);
        if (got <= 0)
            break;
        const float peak = peakOf(out);
        loudest = std::max(loudest, peak);
        meter.setTruePeakWanted(peak > 0 && peak >= loudest * CandidateFraction);
        meter.add(out.data(), std::size_t(got));
        if (got < ChunkFrames)
            break;
    }
    const std::optional<double> lufs = meter.integratedLoudness();
    if (!lufs || !std::isfinite(*lufs) || meter.samplePeak() <= 0)
        return std::nullopt;
    return Loudness{*lufs, 20.0 * std::log10(meter.truePeak())};
}

} // namespace LoudnessMeasurement
