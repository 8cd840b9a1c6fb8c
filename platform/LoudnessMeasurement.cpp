// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoudnessMeasurement.h"

#include "SoundFile.h"

#include <QFile>

#include <ebur128.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace LoudnessMeasurement {

namespace {
constexpr sf_count_t ChunkFrames = 8192;
// The true peak is looked for only where the samples come within this of
// their loudest so far. libebur128's oversampling filter lifts a stretch at
// most 1.87 times above its loudest sample (2.31 times at 96 kHz and over,
// where it oversamples twice; the worst case, found by handing it long runs
// of random full-scale signs), so quieter stretches cannot hold the loudest
// peak. The loudest so far is never above the loudest of all, so no stretch
// that could hold the peak is passed over.
constexpr float CandidateFraction = 0.4f; // -8 dB
// History given to the oversampling filter before a stretch it looks at,
// and carried on after one: more than its 49 taps span at any rate.
constexpr sf_count_t FilterLead = 64;
// Shorter files are measured in one part: starting threads would cost more
// than it saves.
constexpr sf_count_t PartsFromSeconds = 30;
constexpr unsigned MostParts = 4;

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

int measuredChannels(int fileChannels)
{
    return fileChannels == 1 ? 1 : 2;
}

// As the mixer plays it: a mono file is measured once and counted on both
// sides; more than two channels are mixed down to both sides alike.
State newState(int fileChannels, int rate, int mode)
{
    State state(ebur128_init(unsigned(measuredChannels(fileChannels)),
                             static_cast<unsigned long>(rate), mode));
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
    const int outChannels = measuredChannels(channels);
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

float peakOf(const float* samples, std::size_t count)
{
    float peak = 0;
    for (std::size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

// Appends `samples` to `kept` and keeps only its last `count`.
void keepLast(std::vector<float>& kept, const std::vector<float>& samples, std::size_t count)
{
    kept.insert(kept.end(), samples.end() - std::ptrdiff_t(std::min(count, samples.size())),
                samples.end());
    if (kept.size() > count)
        kept.erase(kept.begin(), kept.end() - std::ptrdiff_t(count));
}

// The true peak of what the state was handed in its last call.
double lastTruePeak(ebur128_state* state, int channels)
{
    double peak = 0;
    for (int c = 0; c < channels; ++c) {
        double channelPeak = 0;
        if (ebur128_prev_true_peak(state, unsigned(c), &channelPeak) == EBUR128_SUCCESS)
            peak = std::max(peak, channelPeak);
    }
    return peak;
}

// One stretch of the file, [from, to) (to < 0: to its end), measured in its
// own states in a single pass, so that a compressed file is decoded once.
struct Part {
    sf_count_t from = 0;
    sf_count_t to = -1;
    // Handed to the loudness state before `from`, for the gating blocks that
    // start before the part and end in it; also primes the oversampling.
    sf_count_t lead = 0;

    State integrated;
    float samplePeak = 0;
    double truePeak = 0;
    bool ok = false;

    void measure(const QString& path);
};

void Part::measure(const QString& path)
{
    SF_INFO info{};
    File file = openFile(path, info);
    if (!file || info.channels <= 0 || info.samplerate <= 0)
        return;
    const int channels = measuredChannels(info.channels);
    integrated = newState(info.channels, info.samplerate, EBUR128_MODE_I);
    // Handed only the stretches near the loudest samples: the oversampling
    // is most of a measurement's cost.
    State peaks = newState(info.channels, info.samplerate, EBUR128_MODE_TRUE_PEAK);
    if (!integrated || !peaks)
        return;
    std::vector<float> in;
    std::vector<float> out;
    // The frames just before the current chunk, to prime the oversampling.
    std::vector<float> history;

    const sf_count_t start = from - lead;
    if (start > 0 && sf_seek(file.get(), start, SEEK_SET) != start)
        return;
    for (sf_count_t at = start; at < from;) {
        const sf_count_t got =
            readFrames(file.get(), info.channels, std::min(ChunkFrames, from - at), in, out);
        if (got <= 0 || ebur128_add_frames_float(integrated.get(), out.data(), std::size_t(got)) !=
                            EBUR128_SUCCESS)
            return;
        keepLast(history, out, std::size_t(FilterLead * channels));
        at += got;
    }

    float loudest = 0;
    bool peaksFed = false;
    for (sf_count_t at = from; to < 0 || at < to;) {
        const sf_count_t wanted = to < 0 ? ChunkFrames : std::min(ChunkFrames, to - at);
        const sf_count_t got = readFrames(file.get(), info.channels, wanted, in, out);
        if (got <= 0)
            break;
        if (ebur128_add_frames_float(integrated.get(), out.data(), std::size_t(got)) !=
            EBUR128_SUCCESS)
            return;
        const float peak = peakOf(out.data(), out.size());
        samplePeak = std::max(samplePeak, peak);
        loudest = std::max(loudest, peak);
        if (peak > 0 && peak >= loudest * CandidateFraction) {
            if (!peaksFed && !history.empty()) {
                // What the filter shows while it is primed mixes in whatever
                // it was handed last: not counted.
                ebur128_add_frames_float(peaks.get(), history.data(),
                                         history.size() / std::size_t(channels));
            }
            ebur128_add_frames_float(peaks.get(), out.data(), std::size_t(got));
            truePeak = std::max(truePeak, lastTruePeak(peaks.get(), channels));
            peaksFed = true;
        } else if (peaksFed) {
            // The filter lags its input: the last candidate's own peaks come
            // out while the frames after it go in.
            ebur128_add_frames_float(peaks.get(), out.data(),
                                     std::size_t(std::min(got, FilterLead)));
            truePeak = std::max(truePeak, lastTruePeak(peaks.get(), channels));
            peaksFed = false;
        }
        keepLast(history, out, std::size_t(FilterLead * channels));
        at += got;
        if (got < wanted)
            break;
    }
    // The same for the frames after a part that ends on a candidate.
    if (peaksFed && to >= 0) {
        const sf_count_t got = readFrames(file.get(), info.channels, FilterLead, in, out);
        if (got > 0) {
            ebur128_add_frames_float(peaks.get(), out.data(), std::size_t(got));
            truePeak = std::max(truePeak, lastTruePeak(peaks.get(), channels));
        }
    }
    ok = true;
}
} // namespace

std::optional<Loudness> ofFile(const QString& path, int parts)
{
    // The player's own checks first: what it refuses has no loudness.
    if (!SoundFile::Decoder::open(path))
        return std::nullopt;
    SF_INFO info{};
    if (!openFile(path, info) || info.channels <= 0 || info.samplerate <= 0)
        return std::nullopt;

    if (parts <= 0) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        parts = info.frames > PartsFromSeconds * info.samplerate && info.seekable
                    ? int(std::min(cores, MostParts))
                    : 1;
    }
    // libebur128 gates blocks of 400 ms that start every 100 ms. A part
    // starting on a multiple of 100 ms and handed the 300 ms before it (or
    // all of the file before it, when that is shorter) makes exactly the
    // blocks that straddle its start, and its neighbour ends where it
    // starts: together the parts make the whole file's blocks, each once,
    // and the gating over all of them is the whole file's.
    const sf_count_t step = (sf_count_t(info.samplerate) + 5) / 10;
    const sf_count_t steps = info.frames / step;
    if (info.frames <= 0 || !info.seekable || steps < parts)
        parts = 1;
    std::vector<Part> measured(static_cast<std::size_t>(parts));
    for (int k = 0; k < parts; ++k) {
        Part& part = measured[std::size_t(k)];
        part.from = steps * k / parts * step;
        part.to = k + 1 < parts ? steps * (k + 1) / parts * step : -1;
        part.lead = std::min(3 * step, part.from);
    }
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < measured.size(); ++k)
        threads.emplace_back([&part = measured[k], &path] { part.measure(path); });
    measured.front().measure(path);
    for (std::thread& thread : threads)
        thread.join();

    std::vector<ebur128_state*> states;
    float samplePeak = 0;
    double truePeak = 0;
    for (Part& part : measured) {
        if (!part.ok)
            return std::nullopt;
        states.push_back(part.integrated.get());
        samplePeak = std::max(samplePeak, part.samplePeak);
        truePeak = std::max(truePeak, part.truePeak);
    }
    double lufs = 0;
    if (ebur128_loudness_global_multiple(states.data(), states.size(), &lufs) != EBUR128_SUCCESS ||
        !std::isfinite(lufs) || samplePeak <= 0)
        return std::nullopt;
    return Loudness{lufs, 20.0 * std::log10(std::max(truePeak, double(samplePeak)))};
}

} // namespace LoudnessMeasurement
