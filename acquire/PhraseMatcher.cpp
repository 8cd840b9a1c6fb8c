// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhraseMatcher.h"

#include <aubio/aubio.h>
#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

constexpr int WindowSamples = 1024;
constexpr int HopSamples = 320; // 20 ms
constexpr double BaseHz = 250.0;
constexpr int LowestShift = -2;
constexpr int HighestShift = 13;
constexpr int ComparedBands = 48; // four octaves above BaseHz
constexpr int BandsPerFeature = 3;
// 48 / 3 gives 16 values in each shape.
constexpr int FeatureSize = ComparedBands / BandsPerFeature;
// 48 + 13 + 2 = 63 bands. Every shift s from -2 to 13 starts its 48 compared bands at s + 2, which
// is 0..15, so the last one ends at 15 + 47 = 62.
constexpr int Bands = ComparedBands + HighestShift - LowestShift;
constexpr int ShiftsTried = 4;
constexpr double KeptBelowLoudestDb = 35.0;
constexpr double Band = 0.4;              // of the longer sequence, off the diagonal
constexpr double StretchPenalty = 0.08;   // for each frame one side holds while the other moves
constexpr double DistanceOfNothing = 0.7; // a mean distance that scores 0

double bandHz(int band)
{
    // Band 0 lies two semitones below BaseHz and band 2 is BaseHz itself. bandHz(14) is 250 × 2 =
    // 500 Hz.
    return BaseHz * std::pow(2.0, (band + LowestShift) / 12.0);
}

} // namespace

// Band powers per frame on the semitone scale, noise taken away, quiet frames
// dropped.
struct PhraseMatcher::Features {
    std::vector<std::vector<float>> frames;
};

struct PhraseMatcher::Analysis {
    // These buffers are made once and reused by every analyse call, even from the const
    // similarities(). That is why only one thread may analyse at a time.
    aubio_filterbank_t* bank = new_aubio_filterbank(Bands, WindowSamples);
    fvec_t* in = new_fvec(HopSamples);
    cvec_t* spectrum = new_cvec(WindowSamples);
    fvec_t* bands = new_fvec(Bands);

    Analysis()
    {
        // Triangles three semitones either side, but never narrower than a
        // bin and a half, so the lowest bands still see a bin; each sums to one
        // so a flat spectrum gives the same power in every band.
        fmat_t* coeffs = new_fmat(Bands, WindowSamples / 2 + 1);
        const double binHz = double(Rate) / WindowSamples;
        for (int b = 0; b < Bands; ++b) {
            const double centre = bandHz(b);
            // A bin is 16000 / 1024 = 15.625 Hz wide, so the floor is about 23.4 Hz. Three
            // semitones is about 0.19 of the centre: 500 Hz gives a half width of about 95 Hz.
            const double half = std::max(centre * (std::pow(2.0, 3.0 / 12.0) - 1.0), 1.5 * binHz);
            double sum = 0.0;
            for (uint_t k = 0; k < coeffs->length; ++k) {
                const double w = std::max(0.0, 1.0 - std::abs(k * binHz - centre) / half);
                coeffs->data[b][k] = static_cast<smpl_t>(w);
                sum += w;
            }
            // The `sum > 0` test skips the division for a band whose triangle covers no bin.
            for (uint_t k = 0; k < coeffs->length && sum > 0; ++k)
                coeffs->data[b][k] = static_cast<smpl_t>(coeffs->data[b][k] / sum);
        }
        aubio_filterbank_set_coeffs(bank, coeffs);
        // Power 2 makes each band a weighted sum of squared magnitudes.
        aubio_filterbank_set_power(bank, 2);
        del_fmat(coeffs);
    }
    ~Analysis()
    {
        del_fvec(bands);
        del_cvec(spectrum);
        del_fvec(in);
        del_aubio_filterbank(bank);
    }

    Features analyse(const std::vector<float>& sound, size_t leadSamples)
    {
        aubio_pvoc_t* pvoc = new_aubio_pvoc(WindowSamples, HopSamples);
        std::vector<std::vector<float>> power;
        // A tail shorter than one hop is dropped. The phase vocoder keeps the earlier hops, so
        // each spectrum covers the last 1024 samples.
        const size_t hops = sound.size() / HopSamples;
        for (size_t h = 0; h < hops; ++h) {
            std::copy_n(sound.begin() + static_cast<long>(h * HopSamples), HopSamples, in->data);
            aubio_pvoc_do(pvoc, in, spectrum);
            aubio_filterbank_do(bank, spectrum, bands);
            power.emplace_back(bands->data, bands->data + Bands);
        }
        del_aubio_pvoc(pvoc);

        // The room: the median of each band over the lead.
        const size_t leadFrames = std::min(power.size(), leadSamples / HopSamples);
        std::vector<float> noise(Bands, 0.0f);
        // With fewer than three lead frames the noise stays zero and nothing is taken away.
        // addPhrase always passes a lead of 0.
        if (leadFrames >= 3) {
            std::vector<float> column(leadFrames);
            for (int b = 0; b < Bands; ++b) {
                for (size_t f = 0; f < leadFrames; ++f)
                    column[f] = power[f][b];
                std::nth_element(column.begin(), column.begin() + leadFrames / 2, column.end());
                noise[b] = column[leadFrames / 2];
            }
        }
        std::vector<double> total;
        double loudest = 0.0;
        for (size_t f = leadFrames; f < power.size(); ++f) {
            double t = 0.0;
            for (int b = 0; b < Bands; ++b) {
                // Twice the room's median is taken away. What is left never drops below 2% of the
                // original power, and the added 1e-10 keeps every later log finite.
                const float clean = power[f][b] - 2.0f * noise[b];
                power[f][b] = std::max(clean, 0.02f * power[f][b]) + 1e-10f;
                t += power[f][b];
            }
            total.push_back(t);
            loudest = std::max(loudest, t);
        }
        const double noiseTotal = std::accumulate(noise.begin(), noise.end(), 0.0);
        // Frames are kept only above 10^-3.5 (about 0.00032) of the loudest frame's total, or
        // above twice the summed noise if that is higher. Lead frames are never kept.
        const double keepAbove =
            std::max(loudest * std::pow(10.0, -KeptBelowLoudestDb / 10.0), 2.0 * noiseTotal);
        Features out;
        for (size_t f = leadFrames; f < power.size(); ++f) {
            // `total` starts at the first frame after the lead, hence the offset.
            if (total[f - leadFrames] > keepAbove && total[f - leadFrames] > 0)
                out.frames.push_back(std::move(power[f]));
        }
        return out;
    }
};

namespace {

using Frame = std::vector<float>;

// The shape of one frame's bands from `first` on: log powers of groups of
// bands, their mean taken away, to unit length.
void shapeOf(const Frame& power, int first, float* out)
{
    // Taking logs of band groups and removing their mean cancels overall loudness. Scaling to unit
    // length makes the dot product of two shapes their cosine. A flat frame has no length and
    // gives all zeros.
    double mean = 0.0;
    for (int j = 0; j < FeatureSize; ++j) {
        double p = 0.0;
        for (int k = 0; k < BandsPerFeature; ++k)
            p += power[first + j * BandsPerFeature + k];
        out[j] = static_cast<float>(std::log(p));
        mean += out[j];
    }
    mean /= FeatureSize;
    double norm = 0.0;
    for (int j = 0; j < FeatureSize; ++j) {
        out[j] = static_cast<float>(out[j] - mean);
        norm += double(out[j]) * out[j];
    }
    norm = std::sqrt(norm);
    for (int j = 0; j < FeatureSize; ++j)
        out[j] = norm > 1e-9 ? static_cast<float>(out[j] / norm) : 0.0f;
}

std::vector<float> shapes(const std::vector<Frame>& frames, int first)
{
    std::vector<float> out(frames.size() * FeatureSize);
    for (size_t f = 0; f < frames.size(); ++f)
        shapeOf(frames[f], first, &out[f * FeatureSize]);
    return out;
}

// This sums the shapes rather than averaging them. Only the direction is used, through a cosine in
// similarities, so the scale does not matter.
std::vector<float> meanShape(const std::vector<float>& s, size_t n)
{
    std::vector<float> m(FeatureSize, 0.0f);
    for (size_t f = 0; f < n; ++f)
        for (int j = 0; j < FeatureSize; ++j)
            m[j] += s[f * FeatureSize + j];
    return m;
}

// Mean distance along the best alignment of a with b, steps held in one
// sequence costing extra, within a band around the diagonal.
double warpedDistance(const std::vector<float>& a, size_t n, const std::vector<float>& b, size_t m)
{
    constexpr double Inf = std::numeric_limits<double>::infinity();
    // With n = 50 and m = 40 the band is 0.4 × 50 + 2 = 22 frames either side of the diagonal.
    const double width = Band * double(std::max(n, m)) + 2.0;
    std::vector<double> prev(m + 1, Inf), cur(m + 1, Inf);
    prev[0] = 0.0;
    for (size_t i = 1; i <= n; ++i) {
        std::fill(cur.begin(), cur.end(), Inf);
        // Row i's diagonal position in b is scaled by m/n. At i = n it is exactly m, so the last
        // cell lies inside the band.
        const double centre = double(i) * double(m) / double(n);
        const auto lo = static_cast<size_t>(std::max(1.0, std::floor(centre - width)));
        const auto hi = static_cast<size_t>(std::min(double(m), std::ceil(centre + width)));
        for (size_t j = lo; j <= hi; ++j) {
            const float* x = &a[(i - 1) * FeatureSize];
            const float* y = &b[(j - 1) * FeatureSize];
            double dot = 0.0;
            for (int k = 0; k < FeatureSize; ++k)
                dot += double(x[k]) * y[k];
            // For unit shapes d runs from 0 (same) to 2 (opposite). A zero shape gives d = 1
            // against anything.
            const double d = 1.0 - dot;
            // A diagonal step costs 2d, and a held step costs d plus the penalty. A straight
            // diagonal through equal lengths then sums to 2nd over n + m = 2n steps, a mean of d.
            const double best = std::min({prev[j - 1] + 2.0 * d, prev[j] + d + StretchPenalty,
                                          cur[j - 1] + d + StretchPenalty});
            cur[j] = best;
        }
        std::swap(prev, cur);
    }
    // After the last swap `prev` holds row n. A cell the band cannot reach stays infinite, which
    // later scores 0.
    return prev[m] / double(n + m);
}

} // namespace

PhraseMatcher::PhraseMatcher() : m_analysis(std::make_unique<Analysis>()) {}

PhraseMatcher::~PhraseMatcher() = default;

int PhraseMatcher::addPhrase(const std::vector<float>& mono, int rate)
{
    // The lead is 0, so a phrase keeps frames by loudness alone, with no noise taken away. An
    // empty or failed resample gives no frames, and that phrase is later skipped.
    m_phrases.push_back(m_analysis->analyse(resampled(mono, rate), 0));
    return static_cast<int>(m_phrases.size()) - 1;
}

int PhraseMatcher::phraseCount() const
{
    return static_cast<int>(m_phrases.size());
}

std::vector<double> PhraseMatcher::similarities(const std::vector<float>& attempt,
                                                size_t leadSamples) const
{
    std::vector<double> out(m_phrases.size(), 0.0);
    const Features heard = m_analysis->analyse(attempt, leadSamples);
    const size_t n = heard.frames.size();
    // Fewer than three heard frames leaves every phrase at 0.
    if (n < 3)
        return out;
    std::vector<std::vector<float>> heardShapes;
    std::vector<std::vector<float>> heardMeans;
    for (int s = LowestShift; s <= HighestShift; ++s) {
        // Shift s reads the attempt's bands from s + 2, while the phrase reads from 2 (shift 0).
        // An attempt sung s semitones higher thus lines up with the phrase.
        heardShapes.push_back(shapes(heard.frames, s - LowestShift));
        heardMeans.push_back(meanShape(heardShapes.back(), n));
    }
    for (size_t p = 0; p < m_phrases.size(); ++p) {
        const size_t m = m_phrases[p].frames.size();
        if (m < 3)
            continue;
        const double ratio = double(n) / double(m);
        // n = 30 against m = 100 gives 0.3, so that phrase stays at 0.
        if (ratio < 0.4 || ratio > 2.5)
            continue;
        const std::vector<float> phrase = shapes(m_phrases[p].frames, -LowestShift);
        const std::vector<float> phraseMean = meanShape(phrase, m);
        // Only the shifts whose overall shapes agree best are aligned in full.
        std::vector<std::pair<double, size_t>> byShape;
        for (size_t s = 0; s < heardMeans.size(); ++s) {
            double dot = 0.0, na = 0.0, nb = 0.0;
            for (int j = 0; j < FeatureSize; ++j) {
                dot += double(heardMeans[s][j]) * phraseMean[j];
                na += double(heardMeans[s][j]) * heardMeans[s][j];
                nb += double(phraseMean[j]) * phraseMean[j];
            }
            // The cosine is negated so the ascending partial sort puts the best-agreeing shifts
            // first. The 1e-12 avoids dividing by zero for zero means.
            byShape.emplace_back(-dot / std::sqrt(na * nb + 1e-12), s);
        }
        // Only 4 of the 16 shifts go through the costly alignment.
        std::partial_sort(byShape.begin(), byShape.begin() + ShiftsTried, byShape.end());
        double best = std::numeric_limits<double>::infinity();
        for (int t = 0; t < ShiftsTried; ++t)
            best = std::min(best, warpedDistance(heardShapes[byShape[t].second], n, phrase, m));
        // A distance of 0 scores 1, 0.35 scores 0.5, and 0.7 or more scores 0.
        out[p] = std::clamp(1.0 - best / DistanceOfNothing, 0.0, 1.0);
    }
    return out;
}

int PhraseMatcher::named(const std::vector<double>& similarities)
{
    const auto best = std::max_element(similarities.begin(), similarities.end());
    // When scores tie, max_element gives the first index. An empty list, or a best score of 0.64
    // or less, gives -1.
    if (best == similarities.end() || *best <= NamedAbove)
        return -1;
    return static_cast<int>(best - similarities.begin());
}

std::vector<float> PhraseMatcher::resampled(const std::vector<float>& mono, int rate)
{
    // The same rate gives a copy. An empty sound or a rate of zero or below gives an empty vector.
    if (rate == Rate || mono.empty() || rate <= 0)
        return rate == Rate ? mono : std::vector<float>{};
    const double ratio = double(Rate) / rate;
    // The 16 extra frames give the converter room beyond the rounded-up length.
    std::vector<float> out(static_cast<size_t>(std::ceil(mono.size() * ratio)) + 16);
    SRC_DATA data{};
    data.data_in = mono.data();
    data.input_frames = static_cast<long>(mono.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = ratio;
    if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1) != 0)
        return {};
    // The output is cut to the frames the converter actually made.
    out.resize(static_cast<size_t>(data.output_frames_gen));
    return out;
}
