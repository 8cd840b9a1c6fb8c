// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackgroundDecoding.h"

#include "AudioMixer.h"
#include "Clip.h"

#include <QThreadPool>

std::shared_ptr<Clip> decodeInBackground(std::shared_ptr<SoundFile::Decoder> decoder,
                                         QThreadPool& pool, AudioMixer& mixer)
{
    auto clip = std::make_shared<Clip>();
    AudioMixer* toldMixer = &mixer;
    // The task keeps the decoder and a share of the clip alive until decoding ends, but holds the
    // mixer only by pointer, so the mixer must outlive it.
    pool.start([decoder = std::move(decoder), clip, toldMixer] {
        decoder->decodeInto(*clip, [toldMixer] { toldMixer->clipGrew(); });
    });
    return clip;
}
