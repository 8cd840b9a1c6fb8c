// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

// EBU R128 integrated loudness (ITU-R BS.1770-4: K-weighting, 400 ms blocks
// every 100 ms, the absolute gate at -70 LUFS and the relative one 10 LU
// below) and the true peak (4x oversampling below 96 kHz, 2x below
// 192 kHz), computed as libebur128 computes them, with the same filters and
// the same blocks, in a form the compiler can keep in registers and
// vectorise: a ten-minute phrase is measured in a fraction of the time.
// One or two channels; a single channel counts on both sides (dual mono).
class LoudnessMeter {
public:
    LoudnessMeter(int channels, int rate);

    // Interleaved frames, any number at a time.
    void add(const float* frames, std::size_t count);
    // Whether the true peak is looked for in the frames added from now on;
    // on by default. The caller turns it off where the samples stay so far
    // below their loudest that no peak between them can come near it, and
    // back on (with a little history before) where they come close.
    void setTruePeakWanted(bool wanted) { m_truePeakWanted = wanted; }

    // LUFS; nothing before the first 400 ms or when every block is gated
    // out (silence).
    std::optional<double> integratedLoudness() const;
    // The largest absolute value, of the samples and of the oversampled
    // signal where it was looked at (full scale 1.0).
    double truePeak() const;
    double samplePeak() const;

private:
    void filterRun(const float* frames, std::size_t count);
    void oversample(const float* frames, std::size_t count);
    void endBlockStep();

    int m_channels;
    int m_rate;
    // K-weighting: the shelf and the high-pass as one fourth-order filter.
    std::array<double, 5> m_b{};
    std::array<double, 5> m_a{};
    std::array<std::array<double, 5>, 2> m_v{};
    // Squares of the weighted signal summed per 100 ms step, the last four
    // making up the 400 ms block.
    std::size_t m_stepFrames;
    std::size_t m_stepFilled = 0;
    std::array<double, 2> m_channelSteps{};
    std::array<std::array<double, 4>, 2> m_lastSteps{};
    std::size_t m_steps = 0;
    std::vector<double> m_blocks; // block energies above the absolute gate

    // True peak: polyphase interpolation, each phase's taps and the history
    // of every channel.
    int m_factor = 1;
    std::vector<std::vector<float>> m_phaseTaps; // phases 1 .. factor-1
    std::size_t m_history = 0;                   // taps per phase
    std::array<std::vector<float>, 2> m_past;
    std::vector<float> m_work;
    bool m_truePeakWanted = true;
    double m_truePeak = 0;
    double m_samplePeak = 0;
};
