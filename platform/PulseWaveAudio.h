// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HeldPaths.h"
#include "WaveAudio.h"

#include <QThreadPool>
#include <chrono>
#include <memory>

class AudioMixer;
class InputTap;
class PulseConnection;
class PulseListening;
class SoundFileAnalysis;

// Players and the one-call sound facility on the program's sound server
// connection. With no server every player stays silent until one answers.
class PulseWaveAudio : public WaveAudio {
public:
    // The output stream is closed after `restAfter` with nothing sounding.
    explicit PulseWaveAudio(std::chrono::milliseconds restAfter = std::chrono::seconds(5));
    ~PulseWaveAudio() override;

    std::unique_ptr<WaveDevice> createDevice() override;
    SoundFacility& sound() override;
    HeldPaths& heldPaths() override { return m_held; }
    SoundAnalysis* analysis() override;
    std::unique_ptr<InputLevels> createInputLevels() override;
    ListeningAudio* listening() override;
    // True while an output stream is open on a sound server.
    bool hasOutput() const;

private:
    class Facility;
    HeldPaths m_held;
    std::unique_ptr<PulseConnection> m_connection;
    std::unique_ptr<AudioMixer> m_mixer;
    // The meter and a recording share it.
    std::unique_ptr<InputTap> m_input;
    // Decoding runs here, off the window thread; gone before the mixer.
    QThreadPool m_decoders;
    std::unique_ptr<Facility> m_sound;
    std::unique_ptr<SoundFileAnalysis> m_analysis;
    std::unique_ptr<PulseListening> m_listening;
};
