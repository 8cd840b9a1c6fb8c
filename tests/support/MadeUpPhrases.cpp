// SPDX-License-Identifier: GPL-3.0-or-later
#include "MadeUpPhrases.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace MadeUpPhrases {

namespace {
constexpr double Pi = 3.14159265358979;
}

const Phrase Hello = {{300, 420, 0.18, 0.5}, {420, 380, 0.30, 0.8}, {500, 300, 0.25, 0.3}};
const Phrase Other = {
    {700, 700, 0.12, 0.9}, {250, 260, 0.35, 0.2}, {450, 900, 0.15, 0.6}, {600, 500, 0.2, 0.9}};

std::vector<float> render(const Phrase& phrase, double semitones, double speed, double noise,
                          int skip)
{
    // A pitch factor of 2^(semitones/12), so +12 semitones doubles 400 Hz to 800 Hz.
    const double up = std::pow(2.0, semitones / 12.0);
    // The Lead of zero samples, 4000 at 16 kHz, receives only the hiss added at the end.
    std::vector<float> out(Lead, 0.0f);
    for (size_t n = 0; n < phrase.size(); ++n) {
        if (int(n) == skip)
            continue;
        const Note& note = phrase[n];
        // A note's length in samples: 0.18 s at speed 1 gives 2880, at speed 2 gives 1440.
        const auto len = static_cast<size_t>(note.seconds / speed * Rate);
        double phase = 0.0;
        for (size_t i = 0; i < len; ++i) {
            const double f = up * (note.fromHz + (note.toHz - note.fromHz) * i / len);
            // Phase is accumulated rather than computed from i, so the glide changes frequency
            // without jumps in the wave.
            phase += 2 * Pi * f / Rate;
            double v = 0.0;
            // Harmonics are added only below 7800 Hz, each weaker by the brightness factor; at 300
            // Hz that means harmonics 1 to 25.
            for (int h = 1; h * f < Rate / 2 - 200; ++h)
                v += std::pow(note.brightness, h - 1) * std::sin(h * phase);
            // A 160-sample (10 ms) linear ramp at each end of the note, so no note starts or stops
            // with a jump.
            const double edge = std::min({1.0, i / 160.0, (len - i) / 160.0});
            out.push_back(static_cast<float>(0.2 * edge * v));
        }
        // A 0.06 s silent gap after each note, 960 samples at speed 1.
        out.insert(out.end(), static_cast<size_t>(0.06 / speed * Rate), 0.0f);
    }
    // A fixed seed, so identical arguments always give identical samples, noise included.
    std::mt19937 random(11);
    std::normal_distribution<float> hiss(0.0f, static_cast<float>(noise));
    for (float& s : out)
        s += hiss(random);
    return out;
}

} // namespace MadeUpPhrases
