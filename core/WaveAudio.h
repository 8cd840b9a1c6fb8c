// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InputLevels.h"

#include <QString>
#include <memory>

class HeldPaths;
class ListeningAudio;
class SoundAnalysis;
class WaveDevice;

// Plays a wave file in the background, once or looping; a new call replaces
// the sound that is playing.
class SoundFacility {
public:
    virtual ~SoundFacility() = default;
    virtual bool play(const QString& path, bool loop) = 0;
    virtual void stop() = 0;
};

// Where windows get their players from.
class WaveAudio {
public:
    virtual ~WaveAudio() = default;
    virtual std::unique_ptr<WaveDevice> createDevice() = 0;
    virtual SoundFacility& sound() = 0;
    virtual HeldPaths& heldPaths() = 0;
    // Decoding checks and loudness; none where files are not looked at.
    virtual SoundAnalysis* analysis() { return nullptr; }
    // A watch on the microphone's level; none where there is no input.
    virtual std::unique_ptr<InputLevels> createInputLevels() { return nullptr; }
    // Hearing the bird; none where there is no input.
    virtual ListeningAudio* listening() { return nullptr; }
};
