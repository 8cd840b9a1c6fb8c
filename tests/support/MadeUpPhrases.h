// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <vector>

// Made-up phrases for tests of listening: notes, each a harmonic tone
// gliding from one pitch to another with its own brightness, with short gaps
// between, at 16 kHz.
namespace MadeUpPhrases {

constexpr int Rate = 16000;
constexpr std::size_t Lead = Rate / 4;

struct Note {
    double fromHz, toHz, seconds, brightness;
};
using Phrase = std::vector<Note>;

extern const Phrase Hello;
extern const Phrase Other;

// `semitones` higher, `speed` times faster, over noise `noise` (rms), with a
// quarter second of that noise before it; `skip` leaves out one note.
std::vector<float> render(const Phrase& phrase, double semitones, double speed, double noise,
                          int skip = -1);

} // namespace MadeUpPhrases
