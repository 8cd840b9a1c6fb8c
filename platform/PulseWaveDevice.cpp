// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseWaveDevice.h"

#include "AudioMixer.h"
#include "HeldPaths.h"
#include "SoundFile.h"

#include <QFileInfo>

PulseWaveDevice::PulseWaveDevice(AudioMixer& mixer, HeldPaths& held)
    : m_mixer(mixer), m_held(held), m_voice(mixer.addVoice()), m_clip(std::make_shared<Clip>())
{
}

PulseWaveDevice::~PulseWaveDevice()
{
    close();
    m_mixer.removeVoice(m_voice);
}

bool PulseWaveDevice::open()
{
    if (!isWaveAudio() || m_open)
        return false;
    const QString path = fileName();
    m_clip = std::make_shared<Clip>();
    m_lengthMs = 0;
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        const DecodedSound sound = SoundFile::decode(path);
        m_clip = sound.clip;
        m_lengthMs = sound.lengthMs;
        m_held.hold(path);
        m_heldPath = path;
    }
    m_open = true;
    m_mixer.setInUse(m_voice, true);
    m_position = 0;
    m_rewound = false;
    m_playing = false;
    m_lastStart.reset();
    m_recorder.clear();
    m_hasRecording = false;
    return true;
}

qint64 PulseWaveDevice::currentPosition() const
{
    if (!m_playing)
        return m_position;
    const qint64 played = std::max<qint64>(0, m_mixer.nextFrame() - m_playAt);
    return std::min(m_playFrom + played, m_clip->frames());
}

bool PulseWaveDevice::rewind()
{
    if (!m_open)
        return false;
    stopRecording();
    // A sound still playing is left to run until the next "play" replaces it
    // at its own frame; cutting it here would clip back-to-back repeats.
    m_position = 0;
    m_rewound = true;
    return true;
}

bool PulseWaveDevice::play(std::optional<std::chrono::milliseconds> cue)
{
    if (!m_open)
        return false;
    stopRecording();
    const qint64 due = (cue && m_lastStart) ? *m_lastStart + cue->count() * AudioMixer::Rate / 1000
                                            : m_mixer.placementFrame() + StartLeadFrames;
    m_lastStart = due;
    const qint64 from = (m_playing && !m_rewound) ? currentPosition() : m_position;
    m_rewound = false;
    if (from < m_clip->frames())
        m_mixer.start(m_voice, m_clip, from, due, false);
    else
        m_mixer.stop(m_voice);
    m_playing = true;
    m_playAt = due;
    m_playFrom = from;
    return true;
}

bool PulseWaveDevice::stop()
{
    if (!m_open)
        return false;
    stopRecording();
    if (m_playing) {
        const qint64 reached = m_mixer.stop(m_voice);
        m_position = m_rewound ? 0 : reached;
        m_playing = false;
    }
    return true;
}

bool PulseWaveDevice::close()
{
    if (!m_open)
        return false;
    stopRecording();
    m_mixer.stop(m_voice);
    m_mixer.setInUse(m_voice, false);
    releaseHold();
    m_open = false;
    m_playing = false;
    m_clip = std::make_shared<Clip>();
    m_lengthMs = 0;
    m_recorder.clear();
    m_hasRecording = false;
    m_lastStart.reset();
    return true;
}

void PulseWaveDevice::releaseHold()
{
    if (!m_heldPath.isEmpty())
        m_held.release(m_heldPath);
    m_heldPath.clear();
}

bool PulseWaveDevice::record()
{
    if (!m_open)
        return false;
    stop();
    stopRecording();
    if (!m_recorder.start())
        return false;
    m_hasRecording = true;
    return true;
}

void PulseWaveDevice::stopRecording()
{
    if (!m_recorder.isRecording())
        return;
    m_recorder.stop();
    const std::vector<int16_t>& recorded = m_recorder.samples();
    const int rate = std::max(1, m_recorder.rate());
    m_clip = SoundFile::clipFromPcm16(recorded, rate);
    m_lengthMs = static_cast<qint64>(recorded.size()) * 1000 / rate;
    m_position = 0;
    m_lastStart.reset();
}

bool PulseWaveDevice::save()
{
    if (!m_open)
        return false;
    stopRecording();
    const QString path = fileName();
    if (!m_hasRecording || path.isEmpty())
        return false;
    const bool ownHold =
        !m_heldPath.isEmpty() && HeldPaths::normalise(m_heldPath) == HeldPaths::normalise(path);
    if (m_held.holders(path) - (ownHold ? 1 : 0) > 0)
        return false; // in use by another player
    if (!SoundFile::writePcm16Mono(path, m_recorder.samples(), m_recorder.rate()))
        return false;
    if (!ownHold) {
        releaseHold();
        m_held.hold(path);
        m_heldPath = path;
    }
    return true;
}
