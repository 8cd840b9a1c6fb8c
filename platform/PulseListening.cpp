// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseListening.h"

#include "PulseListeningInput.h"
#include "SoundFile.h"

#include <algorithm>
#include <cmath>

std::unique_ptr<ListeningInput> PulseListening::createInput()
{
    return std::make_unique<PulseListeningInput>(m_connection);
}

std::optional<MonoSound> PulseListening::readPhrase(const QString& path, int longestMs)
{
    // A file that cannot be opened gives no phrase.
    std::unique_ptr<SoundFile::Decoder> decoder = SoundFile::Decoder::open(path);
    if (!decoder)
        return std::nullopt;
    // Only the start is wanted: a long file is not read to its end.
    auto clip = std::make_shared<Clip>();
    // The product is taken in 64 bits, so a large longestMs times the rate does not overflow an
    // int.
    const qint64 wanted = qint64(longestMs) * Clip::Rate / 1000;
    // The callback runs as decoding goes; once enough frames are in, it cancels the clip so
    // decodeInto stops early.
    decoder->decodeInto(*clip, [&] {
        if (clip->frames() >= wanted)
            clip->cancel();
    });
    MonoSound sound;
    sound.rate = Clip::Rate;
    // Decoding may run past the cancel, so the copy stops at wanted.
    const qint64 frames = std::min(clip->frames(), wanted);
    sound.samples.resize(static_cast<std::size_t>(frames));
    for (qint64 i = 0; i < frames; ++i) {
        float left = 0, right = 0;
        clip->frame(i, left, right);
        // Two channels become one by averaging them.
        sound.samples[static_cast<std::size_t>(i)] = 0.5f * (left + right);
    }
    // A file that decoded to nothing, or a longestMs of zero or less, gives no phrase.
    if (sound.samples.empty())
        return std::nullopt;
    return sound;
}

bool PulseListening::writeClip(const QString& path, const MonoSound& sound)
{
    std::vector<int16_t> pcm(sound.samples.size());
    std::transform(sound.samples.begin(), sound.samples.end(), pcm.begin(), [](float s) {
        // NaN and infinities become silence, since clamping and rounding them gives no usable
        // sample.
        if (!std::isfinite(s))
            return int16_t(0);
        // Clamped just below 1.0, so that 1.0 maps to 32767 and does not overflow to 32768; -1.0
        // maps to -32768.
        return static_cast<int16_t>(
            std::lround(std::clamp(s, -1.0f, 32767.0f / 32768.0f) * 32768.0f));
    });
    return SoundFile::writePcm16Mono(path, pcm, sound.rate, SoundFile::Container::Flac);
}
