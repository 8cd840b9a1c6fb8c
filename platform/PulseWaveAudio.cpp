// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseWaveAudio.h"

#include "InputTap.h"
#include "PulseInputLevels.h"
#include "PulseListening.h"
#include "SoundFileAnalysis.h"

#include "AudioMixer.h"
#include "BackgroundDecoding.h"
#include "PulseConnection.h"
#include "PulseWaveDevice.h"
#include "SoundFile.h"

// The one-call sound facility plays on a single mixer voice; each play() replaces whatever clip
// came before.
class PulseWaveAudio::Facility : public SoundFacility {
public:
    Facility(AudioMixer& mixer, QThreadPool& decoders)
        : m_mixer(mixer), m_decoders(decoders), m_voice(mixer.addVoice())
    {
    }
    ~Facility() override
    {
        // The decoding is cancelled before the voice is given back, so no background decoder keeps
        // filling a clip that nothing plays.
        cancel();
        m_mixer.removeVoice(m_voice);
    }

    bool play(const QString& path, bool loop) override
    {
        // The old clip is cancelled and its voice stopped before the new file is opened, so a
        // failed open leaves silence rather than the old sound.
        cancel();
        m_mixer.stop(m_voice);
        std::shared_ptr<SoundFile::Decoder> decoder = SoundFile::Decoder::open(path);
        if (!decoder)
            return false;
        m_clip = decodeInBackground(std::move(decoder), m_decoders, m_mixer);
        // Starts at frame 0, with no cue, while the clip is still being decoded in the background.
        m_mixer.start(m_voice, m_clip, 0, std::nullopt, loop);
        return true;
    }

    void stop() override
    {
        cancel();
        m_mixer.stop(m_voice);
    }

private:
    void cancel()
    {
        if (m_clip)
            m_clip->cancel();
        m_clip.reset();
    }

    AudioMixer& m_mixer;
    QThreadPool& m_decoders;
    int m_voice;
    std::shared_ptr<Clip> m_clip;
};

PulseWaveAudio::PulseWaveAudio(std::chrono::milliseconds restAfter)
    : m_connection(std::make_unique<PulseConnection>()),
      m_mixer(std::make_unique<AudioMixer>(*m_connection, restAfter)),
      m_input(std::make_unique<InputTap>(*m_connection)),
      m_sound(std::make_unique<Facility>(*m_mixer, m_decoders))
{
    // At most two decoding threads, shared by the facility and every device made here.
    m_decoders.setMaxThreadCount(2);
}

PulseWaveAudio::~PulseWaveAudio()
{
    // The facility goes first and the pool is waited on, so no decode task still runs when the
    // mixer, which is destroyed after the pool, goes.
    m_analysis.reset();
    m_sound.reset();
    m_decoders.waitForDone();
}

std::unique_ptr<WaveDevice> PulseWaveAudio::createDevice()
{
    return std::make_unique<PulseWaveDevice>(*m_mixer, *m_connection, *m_input, m_decoders, m_held);
}

bool PulseWaveAudio::hasOutput() const
{
    return m_mixer->hasOutput();
}

std::unique_ptr<InputLevels> PulseWaveAudio::createInputLevels()
{
    return std::make_unique<PulseInputLevels>(*m_connection, *m_input);
}

ListeningAudio* PulseWaveAudio::listening()
{
    // Made on first use and kept for the life of this object.
    if (!m_listening)
        m_listening = std::make_unique<PulseListening>(*m_connection);
    return m_listening.get();
}

SoundAnalysis* PulseWaveAudio::analysis()
{
    if (!m_analysis)
        m_analysis = std::make_unique<SoundFileAnalysis>();
    return m_analysis.get();
}

SoundFacility& PulseWaveAudio::sound()
{
    return *m_sound;
}
