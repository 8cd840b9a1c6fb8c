// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoiseReduction.h"

#include <speex/speex_preprocess.h>

#include <algorithm>
#include <memory>

namespace NoiseReduction {

namespace {
struct StateFree {
    void operator()(SpeexPreprocessState* state) const { speex_preprocess_state_destroy(state); }
};

void setOption(SpeexPreprocessState* state, int request, spx_int32_t value)
{
    speex_preprocess_ctl(state, request, &value);
}
} // namespace

std::vector<int16_t> cleaned(const std::vector<int16_t>& samples, int rate)
{
    const int frame = rate * FrameMs / 1000;
    if (samples.empty() || frame <= 0)
        return samples;
    std::unique_ptr<SpeexPreprocessState, StateFree> state(
        speex_preprocess_state_init(frame, rate));
    if (!state)
        return samples;
    // Only the noise: the owner's level and the room's sound stay as they are.
    setOption(state.get(), SPEEX_PREPROCESS_SET_DENOISE, 1);
    setOption(state.get(), SPEEX_PREPROCESS_SET_AGC, 0);
    setOption(state.get(), SPEEX_PREPROCESS_SET_DEREVERB, 0);

    // The preprocessor hands each frame back one frame late (its windows
    // overlap by a frame): the first frame out is dropped and a frame of
    // silence after the end brings out the last samples, so every sample
    // keeps its place and the trim handles still sit on the sound.
    const auto size = static_cast<std::ptrdiff_t>(samples.size());
    std::vector<int16_t> out(samples.size());
    std::vector<spx_int16_t> block(static_cast<std::size_t>(frame));
    for (std::ptrdiff_t at = 0; at < size + frame; at += frame) {
        const std::ptrdiff_t have = std::clamp<std::ptrdiff_t>(size - at, 0, frame);
        std::copy_n(samples.begin() + at, have, block.begin());
        std::fill(block.begin() + have, block.end(), spx_int16_t(0));
        speex_preprocess_run(state.get(), block.data());
        const std::ptrdiff_t outAt = at - frame;
        if (outAt < 0)
            continue;
        const std::ptrdiff_t put = std::min<std::ptrdiff_t>(frame, size - outAt);
        std::copy_n(block.begin(), put, out.begin() + outAt);
    }
    return out;
}

} // namespace NoiseReduction
