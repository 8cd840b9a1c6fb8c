// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseWaveAudio.h"

#include "AudioMixer.h"
#include "PulseWaveDevice.h"
#include "SoundFile.h"

class PulseWaveAudio::Facility : public SoundFacility {
public:
    explicit Facility(AudioMixer& mixer) : m_mixer(mixer), m_voice(mixer.addVoice()) {}
    ~Facility() override { m_mixer.removeVoice(m_voice); }

    bool play(const QString& path, bool loop) override
    {
        m_mixer.stop(m_voice);
        const DecodedSound sound = SoundFile::decode(path);
        if (sound.clip->frames() == 0)
            return false;
        m_mixer.start(m_voice, sound.clip, 0, m_mixer.nextFrame(), loop);
        return true;
    }

    void stop() override { m_mixer.stop(m_voice); }

private:
    AudioMixer& m_mixer;
    int m_voice;
};

PulseWaveAudio::PulseWaveAudio()
    : m_mixer(std::make_unique<AudioMixer>()), m_sound(std::make_unique<Facility>(*m_mixer))
{
}

PulseWaveAudio::~PulseWaveAudio() = default;

std::unique_ptr<WaveDevice> PulseWaveAudio::createDevice()
{
    return std::make_unique<PulseWaveDevice>(*m_mixer, m_held);
}

SoundFacility& PulseWaveAudio::sound()
{
    return *m_sound;
}
