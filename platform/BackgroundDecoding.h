// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundFile.h"

#include <memory>

class AudioMixer;
class Clip;
class QThreadPool;

// Decodes a whole sound into a new clip on `pool`, telling the mixer each
// time the clip grows. The clip can be played at once: it sounds as far as it
// is decoded, and cancelling it stops the decoder at its next step.
std::shared_ptr<Clip> decodeInBackground(std::shared_ptr<SoundFile::Decoder> decoder,
                                         QThreadPool& pool, AudioMixer& mixer);
