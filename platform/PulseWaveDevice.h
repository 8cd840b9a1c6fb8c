// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InputRecorder.h"
#include "WaveDevice.h"

#include <memory>

class AudioMixer;
class HeldPaths;
class PulseConnection;
class QThreadPool;
class Clip;

// A wave-audio player on the program's mixer, recording from the default input.
class PulseWaveDevice : public WaveDevice {
public:
    // Files are decoded on `decoders`, while they play.
    PulseWaveDevice(AudioMixer& mixer, PulseConnection& connection, InputTap& input,
                    QThreadPool& decoders, HeldPaths& held);
    ~PulseWaveDevice() override;

    qint64 length() const override { return m_open ? m_lengthMs : 0; }
    void setGain(double factor) override;
    std::vector<int16_t> recording(int& rate) const override;
    void setTrim(qint64 first, qint64 end) override;
    void setTakeSound(std::vector<int16_t> samples) override;

protected:
    bool open() override;
    bool rewind() override;
    bool play(std::optional<qint64> cueNs) override;
    void expect(std::optional<qint64> deadlineNs) override;
    bool stop() override;
    bool close() override;
    bool record() override;
    bool save() override;

private:
    void stopRecording();
    // What is played and saved of the take: the recording, or what was put
    // in its place.
    const std::vector<int16_t>& takeSamples() const;
    void clipFromTake();
    void releaseHold();
    void dropClip();
    qint64 currentPosition() const;
    bool hasSoundFrom(qint64 frame) const;

    AudioMixer& m_mixer;
    QThreadPool& m_decoders;
    HeldPaths& m_held;
    int m_voice;

    bool m_open = false;
    QString m_heldPath;
    std::shared_ptr<const Clip> m_clip;
    qint64 m_lengthMs = 0;
    qint64 m_position = 0; // frames of m_clip
    bool m_playing = false;
    bool m_rewound = false;
    // The announced start, queued in the mixer, and the stream it went to.
    std::optional<qint64> m_expected;
    int m_expectedGeneration = 0;

    InputRecorder m_recorder;
    bool m_hasRecording = false;
    // The part of the take played and saved.
    qint64 m_trimFirst = 0;
    qint64 m_trimEnd = 0;
    std::vector<int16_t> m_takeSound; // empty: the recording as it is
};
