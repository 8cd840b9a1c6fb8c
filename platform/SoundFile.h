// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Clip.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct DecodedSound {
    std::shared_ptr<const Clip> clip; // never null; empty when nothing could be read
    qint64 lengthMs = 0;              // of the file, at its own rate
};

namespace SoundFile {

constexpr int MixerRate = Clip::Rate;

// One file being read into a clip. open() looks at the header only and
// refuses, before anything is allocated, what a player cannot take: not a
// regular file (a FIFO would block), unreadable, a rate the resampler cannot
// convert, no channels, no frames, or longer than Clip::LongestMs. A refused
// file plays as nothing, like any unreadable one.
class Decoder {
public:
    static std::unique_ptr<Decoder> open(const QString& path);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // The length the header states, in milliseconds.
    qint64 lengthMs() const;
    int rate() const { return m_rate; }

    // Reads the file into `clip` in small steps until it ends, the clip is
    // full or cancelled, then finishes the clip. Memory grows only with what
    // is actually read. A failure part-way keeps what was read. Returns the
    // frames read at the file's own rate. `grew` is called after each step.
    qint64 decodeInto(Clip& clip, const std::function<void()>& grew = {}) noexcept;

private:
    Decoder() = default;
    struct SndFileCloser {
        void operator()(void* file) const;
    };
    std::unique_ptr<void, SndFileCloser> m_file;
    int m_rate = 0;
    int m_channels = 0;
    qint64 m_frames = 0;
};

// The whole file at once; lengthMs is what was actually read.
DecodedSound decode(const QString& path);

// Mono 16-bit samples at `rate` to a clip for the mixer.
std::shared_ptr<const Clip> clipFromPcm16(const std::vector<int16_t>& mono, int rate);

enum class Container { Wave, Flac };

// Writes 16-bit mono samples, as a WAV or losslessly packed as FLAC (the
// clips heard from the bird), next to `path` and renames it into place, so
// an existing file is replaced whole or not at all. A new file is for its
// owner alone (0600); a replaced one keeps its permissions.
bool writePcm16Mono(const QString& path, const std::vector<int16_t>& mono, int rate,
                    Container container = Container::Wave);

} // namespace SoundFile
