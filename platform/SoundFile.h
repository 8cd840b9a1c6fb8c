// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// Interleaved stereo float at the mixer's rate, ready to play.
struct Clip {
    std::vector<float> samples;
    qint64 frames() const { return static_cast<qint64>(samples.size() / 2); }
};

struct DecodedSound {
    std::shared_ptr<const Clip> clip; // never null; empty when nothing could be read
    qint64 lengthMs = 0;              // of the file, at its own rate
};

namespace SoundFile {

constexpr int MixerRate = 48000;

// Whatever libsndfile reads (PCM of every width, float, u-law, A-law, ADPCM),
// resampled for the mixer. A file that cannot be read, or holds no frames,
// gives an empty clip of length 0.
DecodedSound decode(const QString& path);

// Mono 16-bit samples at `rate` to a clip for the mixer.
std::shared_ptr<const Clip> clipFromPcm16(const std::vector<int16_t>& mono, int rate);

// Writes a 16-bit PCM mono WAV next to `path` and renames it into place, so
// an existing file is replaced whole or not at all.
bool writePcm16Mono(const QString& path, const std::vector<int16_t>& mono, int rate);

} // namespace SoundFile
