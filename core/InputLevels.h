// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the microphone heard over a stretch: its loudest sample and its RMS,
// both as fractions of full scale, and whether any sample reached full scale.
struct LevelBlock {
    float peak = 0;
    float rms = 0;
    bool clipped = false;
    long long frames = 0; // 0: nothing was heard
};

// The input's level, watched while a window wants it. The input is read on
// the sound server's thread; taking the levels never waits for it, and it
// never waits for the window.
class InputLevels {
public:
    virtual ~InputLevels() = default;
    // Opens the default input, now or once a server answers.
    virtual void start() = 0;
    virtual void stop() = 0;
    // Everything heard since the last call.
    virtual LevelBlock take() = 0;
};
