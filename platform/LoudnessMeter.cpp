// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoudnessMeter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

namespace {
// Energies and levels as libebur128 converts them.
double energyToLoudness(double energy)
{
    return 10 * (std::log(energy) / std::log(10.0)) - 0.691;
}
double loudnessToEnergy(double lufs)
{
    return std::pow(10.0, (lufs + 0.691) / 10.0);
}
const double absoluteGate = loudnessToEnergy(-70.0);
constexpr double relativeGateFactor = 0.1; // -10 LU

// Denormal filter states would slow the filter down without adding anything
// to the energy.
double flushed(double v)
{
    return (v > 0.0 && v < DBL_MIN) || (v < 0.0 && v > -DBL_MIN) ? 0.0 : v;
}

// Outputs of the oversampling filter worked out together, in a block the
// compiler vectorises.
constexpr std::size_t OutputBlock = 256;
// The loudest output of one phase of the oversampling filter over `count`
// frames, with the filter's history before `x` and whole blocks of room
// after it. Built twice: for processors with AVX2 and FMA (eight outputs
// at a time), and for any other.
__attribute__((target_clones("arch=haswell", "default"))) float
phasePeak(const float* x, std::size_t count, const float* taps, std::size_t history)
{
    float peak = 0;
    for (std::size_t start = 0; start < count; start += OutputBlock) {
        float acc[OutputBlock] = {};
        for (std::size_t k = 0; k < history; ++k) {
            const float tap = taps[k];
            const float* from = x + start - k;
            for (std::size_t i = 0; i < OutputBlock; ++i)
                acc[i] += tap * from[i];
        }
        const std::size_t valid = std::min(OutputBlock, count - start);
        for (std::size_t i = 0; i < valid; ++i)
            peak = std::max(peak, std::fabs(acc[i]));
    }
    return peak;
}
} // namespace

LoudnessMeter::LoudnessMeter(int channels, int rate)
    : m_channels(std::clamp(channels, 1, 2)), m_rate(std::max(rate, 1)),
      m_stepFrames(static_cast<std::size_t>((m_rate + 5) / 10))
{
    // The K-weighting filter of BS.1770 for this rate: a high shelf and a
    // high-pass, from their analog prototypes.
    double f0 = 1681.974450955533;
    const double g = 3.999843853973347;
    double q = 0.7071752369554196;
    double k = std::tan(M_PI * f0 / double(m_rate));
    const double vh = std::pow(10.0, g / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    double pb[3] = {0.0, 0.0, 0.0};
    double pa[3] = {1.0, 0.0, 0.0};
    const double rb[3] = {1.0, -2.0, 1.0};
    double ra[3] = {1.0, 0.0, 0.0};
    const double a0 = 1.0 + k / q + k * k;
    pb[0] = (vh + vb * k / q + k * k) / a0;
    pb[1] = 2.0 * (k * k - vh) / a0;
    pb[2] = (vh - vb * k / q + k * k) / a0;
    pa[1] = 2.0 * (k * k - 1.0) / a0;
    pa[2] = (1.0 - k / q + k * k) / a0;
    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan(M_PI * f0 / double(m_rate));
    ra[1] = 2.0 * (k * k - 1.0) / (1.0 + k / q + k * k);
    ra[2] = (1.0 - k / q + k * k) / (1.0 + k / q + k * k);
    m_b = {pb[0] * rb[0], pb[0] * rb[1] + pb[1] * rb[0],
           pb[0] * rb[2] + pb[1] * rb[1] + pb[2] * rb[0], pb[1] * rb[2] + pb[2] * rb[1],
           pb[2] * rb[2]};
    m_a = {pa[0] * ra[0], pa[0] * ra[1] + pa[1] * ra[0],
           pa[0] * ra[2] + pa[1] * ra[1] + pa[2] * ra[0], pa[1] * ra[2] + pa[2] * ra[1],
           pa[2] * ra[2]};

    // The oversampling filter: 49 taps of a Hann-windowed sinc, split into
    // its phases. Phase 0 is the sample itself (its one tap is 1), which
    // the sample peak covers.
    m_factor = m_rate < 96000 ? 4 : m_rate < 192000 ? 2 : 1;
    if (m_factor > 1) {
        constexpr int taps = 49;
        m_history = static_cast<std::size_t>((taps + m_factor - 1) / m_factor);
        m_phaseTaps.assign(static_cast<std::size_t>(m_factor - 1),
                           std::vector<float>(m_history, 0.0f));
        for (int j = 0; j < taps; ++j) {
            const double m = double(j) - double(taps - 1) / 2.0;
            double c = 1.0;
            if (std::fabs(m) > 0.000001)
                c = std::sin(m * M_PI / m_factor) / (m * M_PI / m_factor);
            c *= 0.5 * (1 - std::cos(2 * M_PI * j / (taps - 1)));
            const int phase = j % m_factor;
            if (std::fabs(c) > 0.000001 && phase > 0)
                m_phaseTaps[std::size_t(phase - 1)][std::size_t(j / m_factor)] = float(c);
        }
        for (auto& past : m_past)
            past.assign(m_history - 1, 0.0f);
    }
}

void LoudnessMeter::add(const float* frames, std::size_t count)
{
    const auto channels = static_cast<std::size_t>(m_channels);
    float peak = 0;
    for (std::size_t i = 0; i < count * channels; ++i)
        peak = std::max(peak, std::fabs(frames[i]));
    m_samplePeak = std::max(m_samplePeak, double(peak));
    if (m_factor > 1)
        oversample(frames, count);
    // The filter in 100 ms steps: each completed step may complete a block.
    while (count > 0) {
        const std::size_t take = std::min(count, m_stepFrames - m_stepFilled);
        filterRun(frames, take);
        frames += take * channels;
        count -= take;
        m_stepFilled += take;
        if (m_stepFilled == m_stepFrames)
            endBlockStep();
    }
}

// The weighted signal's squares, summed per channel. The recursion stays
// in registers, both channels in one pass, and the newest state's term comes
// last so that each sample waits on one multiply and one subtraction only:
// the sums differ from libebur128's in the last bits at most.
template <std::size_t Channels>
static void weigh(const float* frames, std::size_t count, const std::array<double, 5>& b,
                  const std::array<double, 5>& a, std::array<std::array<double, 5>, 2>& state,
                  std::array<double, 2>& sums)
{
    double v1[Channels], v2[Channels], v3[Channels], v4[Channels], sum[Channels];
    for (std::size_t c = 0; c < Channels; ++c) {
        v1[c] = state[c][1];
        v2[c] = state[c][2];
        v3[c] = state[c][3];
        v4[c] = state[c][4];
        sum[c] = 0;
    }
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t c = 0; c < Channels; ++c) {
            const double older =
                double(frames[i * Channels + c]) - a[2] * v2[c] - a[3] * v3[c] - a[4] * v4[c];
            const double v0 = older - a[1] * v1[c];
            const double y = b[0] * v0 + b[1] * v1[c] + b[2] * v2[c] + b[3] * v3[c] + b[4] * v4[c];
            sum[c] += y * y;
            v4[c] = v3[c];
            v3[c] = v2[c];
            v2[c] = v1[c];
            v1[c] = v0;
        }
    }
    for (std::size_t c = 0; c < Channels; ++c) {
        state[c] = {0.0, flushed(v1[c]), flushed(v2[c]), flushed(v3[c]), flushed(v4[c])};
        sums[c] += sum[c];
    }
}

void LoudnessMeter::filterRun(const float* frames, std::size_t count)
{
    if (m_channels == 1)
        weigh<1>(frames, count, m_b, m_a, m_v, m_channelSteps);
    else
        weigh<2>(frames, count, m_b, m_a, m_v, m_channelSteps);
}

void LoudnessMeter::endBlockStep()
{
    for (std::size_t c = 0; c < 2; ++c) {
        m_lastSteps[c][m_steps % 4] = m_channelSteps[c];
        m_channelSteps[c] = 0;
    }
    m_stepFilled = 0;
    ++m_steps;
    if (m_steps < 4)
        return;
    // One 400 ms block: a single channel counts twice (on both sides).
    double energy = 0;
    for (std::size_t c = 0; c < static_cast<std::size_t>(m_channels); ++c) {
        double sum = std::accumulate(m_lastSteps[c].begin(), m_lastSteps[c].end(), 0.0);
        if (m_channels == 1)
            sum *= 2.0;
        energy += sum;
    }
    energy /= double(m_stepFrames * 4);
    if (energy >= absoluteGate)
        m_blocks.push_back(energy);
}

void LoudnessMeter::oversample(const float* frames, std::size_t count)
{
    if (!m_truePeakWanted) {
        // The history still follows the sound, for when it is wanted again.
        for (std::size_t c = 0; c < static_cast<std::size_t>(m_channels); ++c) {
            std::vector<float>& past = m_past[c];
            const std::size_t keep = past.size();
            const std::size_t fresh = std::min(count, keep);
            std::move(past.begin() + long(fresh), past.end(), past.begin());
            for (std::size_t i = 0; i < fresh; ++i)
                past[keep - fresh + i] = frames[(count - fresh + i) * std::size_t(m_channels) + c];
        }
        return;
    }
    const std::size_t lead = m_history - 1;
    const std::size_t blocks = (count + OutputBlock - 1) / OutputBlock;
    // Room for whole blocks; the outputs past the frames are not looked at.
    m_work.assign(lead + blocks * OutputBlock, 0.0f);
    for (std::size_t c = 0; c < static_cast<std::size_t>(m_channels); ++c) {
        std::copy(m_past[c].begin(), m_past[c].end(), m_work.begin());
        for (std::size_t i = 0; i < count; ++i)
            m_work[lead + i] = frames[i * std::size_t(m_channels) + c];
        float peak = 0;
        for (const std::vector<float>& taps : m_phaseTaps)
            peak = std::max(peak, phasePeak(m_work.data() + lead, count, taps.data(), m_history));
        m_truePeak = std::max(m_truePeak, double(peak));
        std::copy(m_work.begin() + long(count), m_work.begin() + long(count + lead),
                  m_past[c].begin());
    }
}

std::optional<double> LoudnessMeter::integratedLoudness() const
{
    if (m_blocks.empty())
        return std::nullopt;
    double relative = 0;
    for (const double z : m_blocks)
        relative += z;
    relative = relative / double(m_blocks.size()) * relativeGateFactor;
    double gated = 0;
    std::size_t above = 0;
    for (const double z : m_blocks) {
        if (z >= relative) {
            gated += z;
            ++above;
        }
    }
    if (above == 0)
        return std::nullopt;
    return energyToLoudness(gated / double(above));
}

double LoudnessMeter::truePeak() const
{
    return std::max(m_truePeak, m_samplePeak);
}

double LoudnessMeter::samplePeak() const
{
    return m_samplePeak;
}
