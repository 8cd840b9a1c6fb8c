// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// A sound ready for the mixer: stereo 16-bit frames at the mixer's rate,
// filled block by block while its file is decoded. Frames once filled never
// change, so the mixer reads them while the decoder appends more; memory
// grows with what was actually decoded, never with what a header claims.
class Clip {
public:
    static constexpr int Rate = 48000;
    static constexpr qint64 BlockFrames = Rate;
    // The longest phrase a player takes, with room for a resampler's tail.
    static constexpr qint64 LongestMs = 10 * 60 * 1000;
    static constexpr qint64 MaxFrames = LongestMs * Rate / 1000 + Rate;

    // Frames filled so far.
    qint64 frames() const { return m_filled.load(std::memory_order_acquire); }
    // True once nothing more will be added.
    bool isComplete() const { return m_complete.load(std::memory_order_acquire); }
    // Frame `i` (< frames()) as two floats in -1..1.
    void frame(qint64 i, float& left, float& right) const
    {
        const int16_t* s = &m_blocks[static_cast<std::size_t>(i / BlockFrames)]
                                    [static_cast<std::size_t>(i % BlockFrames) * 2];
        left = s[0] * (1.0f / 32768.0f);
        right = s[1] * (1.0f / 32768.0f);
    }

    // Decoder side, one thread. Appends interleaved stereo floats; returns
    // the frames taken (fewer when the clip is full).
    qint64 append(const float* stereo, qint64 count);
    void finish() { m_complete.store(true, std::memory_order_release); }

    // Set by the player that no longer wants the sound; the decoder stops.
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    static std::shared_ptr<const Clip> empty();

private:
    static constexpr std::size_t MaxBlocks =
        static_cast<std::size_t>((MaxFrames + BlockFrames - 1) / BlockFrames);
    std::array<std::unique_ptr<int16_t[]>, MaxBlocks> m_blocks;
    std::atomic<qint64> m_filled{0};
    std::atomic<bool> m_complete{false};
    std::atomic<bool> m_cancelled{false};
};
