// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InputRecorder.h"
#include "WaveDevice.h"

#include <memory>

class AudioMixer;
class HeldPaths;
struct Clip;

// A wave-audio player on the program's mixer, recording from the default input.
class PulseWaveDevice : public WaveDevice {
public:
    PulseWaveDevice(AudioMixer& mixer, HeldPaths& held);
    ~PulseWaveDevice() override;

    qint64 length() const override { return m_open ? m_lengthMs : 0; }

    // Frames of silence between "play" and the start of the sound it plays:
    // room for the next repeat to be placed on its exact sample even when
    // its timer comes a little late.
    static constexpr qint64 StartLeadFrames = 48 * 4;

protected:
    bool open() override;
    bool rewind() override;
    bool play(std::optional<std::chrono::milliseconds> cue) override;
    bool stop() override;
    bool close() override;
    bool record() override;
    bool save() override;

private:
    void stopRecording();
    void releaseHold();
    qint64 currentPosition() const;

    AudioMixer& m_mixer;
    HeldPaths& m_held;
    int m_voice;

    bool m_open = false;
    QString m_heldPath;
    std::shared_ptr<const Clip> m_clip;
    qint64 m_lengthMs = 0;
    qint64 m_position = 0; // frames of m_clip
    bool m_playing = false;
    bool m_rewound = false;
    qint64 m_playAt = 0;               // mixer frame the playing sound started at
    qint64 m_playFrom = 0;             // and the clip frame it started from
    std::optional<qint64> m_lastStart; // the frame the last play was due at

    InputRecorder m_recorder;
    bool m_hasRecording = false;
};
