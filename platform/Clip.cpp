// SPDX-License-Identifier: GPL-3.0-or-later
#include "Clip.h"

#include <algorithm>
#include <cmath>

qint64 Clip::append(const float* stereo, qint64 count)
{
    qint64 filled = m_filled.load(std::memory_order_relaxed);
    const qint64 take = std::min(count, MaxFrames - filled);
    for (qint64 n = 0; n < take; ++n, ++filled) {
        auto& block = m_blocks[static_cast<std::size_t>(filled / BlockFrames)];
        if (!block)
            block = std::make_unique<int16_t[]>(static_cast<std::size_t>(BlockFrames) * 2);
        int16_t* out = &block[static_cast<std::size_t>(filled % BlockFrames) * 2];
        for (int c = 0; c < 2; ++c) {
            // Toward zero, as the output always did: a file's faint dither
            // below one step stays silent. A float file's NaN or infinity
            // is no sound at all.
            const float raw = stereo[n * 2 + c];
            const float v = std::isfinite(raw) ? std::clamp(raw, -1.0f, 1.0f) : 0.0f;
            out[c] = static_cast<int16_t>(v * 32767.0f);
        }
    }
    m_filled.store(filled, std::memory_order_release);
    return take;
}

std::shared_ptr<const Clip> Clip::empty()
{
    auto clip = std::make_shared<Clip>();
    clip->finish();
    return clip;
}
