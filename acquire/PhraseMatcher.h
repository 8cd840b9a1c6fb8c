// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <vector>

// How much a heard attempt sounds like each of the phrases the bird is taught.
// A bird says a phrase higher (up to an octave), faster or slower, sometimes
// without a syllable, over room noise. So each sound becomes a sequence of
// spectral shapes on a semitone scale, freed of loudness; the attempt's scale
// is slid against each phrase's over -2..+13 semitones, and the sequences are
// aligned by dynamic time warping within a band that allows about half to
// double speed. The quarter second of room before an attempt tells the noise
// to take away. An attempt much longer or shorter than a phrase (outside
// 0.4..2.5 times its length) is not like it. One thread at a time: the
// analysis reuses its buffers.
class PhraseMatcher {
public:
    static constexpr int Rate = 16000;
    static constexpr double NamedAbove = 0.64; // a phrase is named only above this

    PhraseMatcher();
    ~PhraseMatcher();
    PhraseMatcher(const PhraseMatcher&) = delete;
    PhraseMatcher& operator=(const PhraseMatcher&) = delete;

    // A phrase's recording (mono, at `rate`); returns its index. A sound that
    // has nothing in it still takes an index, and never matches.
    int addPhrase(const std::vector<float>& mono, int rate);
    int phraseCount() const;

    // 0..1 for each phrase, in the order they were added. `leadSamples` at the
    // start of `attempt` (16 kHz) are the room before it.
    std::vector<double> similarities(const std::vector<float>& attempt, size_t leadSamples) const;

    // The phrase with the best similarity if it is above NamedAbove, else -1.
    static int named(const std::vector<double>& similarities);

    // A mono sound at `rate` to 16 kHz.
    static std::vector<float> resampled(const std::vector<float>& mono, int rate);

private:
    struct Features;
    struct Analysis;
    std::unique_ptr<Analysis> m_analysis;
    std::vector<Features> m_phrases;
};
