// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseWaveDevice.h"

#include "AudioMixer.h"
#include "BackgroundDecoding.h"
#include "HeldPaths.h"
#include "SoundFile.h"

#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>

// Takes one mixer voice for its whole life and starts with the empty clip, so m_clip is never
// null.
PulseWaveDevice::PulseWaveDevice(AudioMixer& mixer, PulseConnection& connection, InputTap& input,
                                 QThreadPool& decoders, HeldPaths& held)
    : m_mixer(mixer), m_decoders(decoders), m_held(held), m_voice(mixer.addVoice()),
      m_clip(Clip::empty()), m_recorder(connection, input)
{
}

PulseWaveDevice::~PulseWaveDevice()
{
    // close() ends any recording and drops the clip and the hold before the voice is given back.
    close();
    m_mixer.removeVoice(m_voice);
}

void PulseWaveDevice::setGain(double factor)
{
    m_mixer.setGain(m_voice, static_cast<float>(factor));
}

std::vector<int16_t> PulseWaveDevice::recording(int& rate) const
{
    rate = 0;
    // Nothing is returned while recording, since the take is still growing; rate stays 0 whenever
    // nothing is returned.
    if (!m_open || !m_hasRecording || m_recorder.isRecording())
        return {};
    rate = m_recorder.rate();
    return m_recorder.samples();
}

void PulseWaveDevice::setTrim(qint64 first, qint64 end)
{
    if (!m_open || !m_hasRecording || m_recorder.isRecording())
        return;
    // Both bounds are clamped into the take: with 1000 samples, first 1200 and end 900 give end
    // 900 and first 900, an empty clip.
    const auto total = static_cast<qint64>(takeSamples().size());
    m_trimEnd = std::clamp<qint64>(end, 0, total);
    m_trimFirst = std::clamp<qint64>(first, 0, m_trimEnd);
    // The clip that sounds is about to be replaced, so playback stops first.
    stop();
    clipFromTake();
}

void PulseWaveDevice::setTakeSound(std::vector<int16_t> samples)
{
    // A replacement must be exactly as long as the recording, so the trim bounds stay in range for
    // it.
    if (!m_open || !m_hasRecording || m_recorder.isRecording() ||
        samples.size() != m_recorder.samples().size())
        return;
    m_takeSound = std::move(samples);
    stop();
    clipFromTake();
}

const std::vector<int16_t>& PulseWaveDevice::takeSamples() const
{
    return m_takeSound.empty() ? m_recorder.samples() : m_takeSound;
}

// The trimmed part of the take becomes what "play" sounds, from its start.
void PulseWaveDevice::clipFromTake()
{
    dropClip();
    const std::vector<int16_t>& take = takeSamples();
    // Clamped again, because the take may have changed size since the trim was set.
    const qint64 end = std::min<qint64>(m_trimEnd, static_cast<qint64>(take.size()));
    const qint64 first = std::min(m_trimFirst, end);
    const std::vector<int16_t> kept(take.begin() + first, take.begin() + end);
    // A rate of 0 (a take with no input) becomes 1, so the length below never divides by zero.
    const int rate = std::max(1, m_recorder.rate());
    m_clip = SoundFile::clipFromPcm16(kept, rate);
    // For example, 8000 kept samples at 16000 a second give 500 ms.
    m_lengthMs = static_cast<qint64>(kept.size()) * 1000 / rate;
    m_position = 0;
}

bool PulseWaveDevice::open()
{
    // Opening twice is refused rather than treated as a reset.
    if (!isWaveAudio() || m_open)
        return false;
    const QString path = fileName();
    m_clip = Clip::empty();
    m_lengthMs = 0;
    // Only the header is read here; the sound is decoded on another thread
    // while it already plays, so a long or odd file never holds up the window.
    std::shared_ptr<SoundFile::Decoder> decoder = SoundFile::Decoder::open(path);
    // A file that cannot be decoded still opens, as a silent player of length 0.
    if (decoder) {
        m_lengthMs = decoder->lengthMs();
        m_clip = decodeInBackground(std::move(decoder), m_decoders, m_mixer);
    }
    // Only an existing file is held; a new name to record into is not held until save().
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        m_held.hold(path);
        m_heldPath = path;
    }
    m_open = true;
    m_mixer.setInUse(m_voice, true);
    m_position = 0;
    m_rewound = false;
    m_playing = false;
    m_expected.reset();
    m_recorder.clear();
    m_takeSound.clear();
    m_hasRecording = false;
    return true;
}

void PulseWaveDevice::dropClip()
{
    // A decoder still at work on it stops at its next step.
    std::const_pointer_cast<Clip>(m_clip)->cancel();
    m_clip = Clip::empty();
}

bool PulseWaveDevice::hasSoundFrom(qint64 frame) const
{
    // A clip still being decoded counts as having sound at any frame, since its end is not known
    // yet.
    return !m_clip->isComplete() || frame < m_clip->frames();
}

qint64 PulseWaveDevice::currentPosition() const
{
    if (!m_playing)
        return m_position;
    // Not sounding any more: it has played to its end.
    return m_mixer.position(m_voice).value_or(Clip::MaxFrames);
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

bool PulseWaveDevice::play(std::optional<qint64> cueNs)
{
    if (!m_open)
        return false;
    stopRecording();
    // Playback resumes where the voice has reached, unless it was rewound; then it starts from
    // m_position, which is 0.
    const qint64 from = (m_playing && !m_rewound) ? currentPosition() : m_position;
    m_rewound = false;
    // A start that expect() already queued with this same cue, on the same output stream, must not
    // be started a second time; a different stream generation fails this check, so the start is
    // issued again.
    const bool queued = cueNs && from == 0 && m_expected == cueNs &&
                        m_expectedGeneration == m_mixer.streamGeneration();
    m_expected.reset();
    if (queued) {
        // Already in the server's hands since it was announced.
    } else if (hasSoundFrom(from)) {
        m_mixer.start(m_voice, m_clip, from, cueNs, false);
    } else {
        m_mixer.stop(m_voice);
    }
    m_playing = true;
    return true;
}

void PulseWaveDevice::expect(std::optional<qint64> deadlineNs)
{
    if (!m_open || m_recorder.isRecording())
        return;
    if (deadlineNs) {
        // The same deadline announced again leaves the queued start as it is.
        if (m_expected == deadlineNs)
            return;
        m_expected = deadlineNs;
        // Kept so that play() can tell whether the queued start went to the stream still in use.
        m_expectedGeneration = m_mixer.streamGeneration();
        // Queued ahead at frame 0, but only when there is sound there.
        if (hasSoundFrom(0))
            m_mixer.start(m_voice, m_clip, 0, deadlineNs, false);
    } else if (m_expected) {
        m_expected.reset();
        // The announcement was withdrawn, so its queued start is taken back from the mixer.
        m_mixer.withdraw(m_voice);
    }
}

bool PulseWaveDevice::stop()
{
    if (!m_open)
        return false;
    stopRecording();
    m_expected.reset();
    if (m_playing) {
        const qint64 reached = m_mixer.stop(m_voice);
        // After a rewind the next play starts at 0, not where the voice stopped.
        m_position = m_rewound ? 0 : reached;
        m_playing = false;
    } else {
        m_mixer.stop(m_voice);
    }
    return true;
}

bool PulseWaveDevice::close()
{
    if (!m_open)
        return false;
    stopRecording();
    m_expected.reset();
    m_mixer.stop(m_voice);
    m_mixer.setInUse(m_voice, false);
    releaseHold();
    m_open = false;
    m_playing = false;
    dropClip();
    m_lengthMs = 0;
    m_recorder.clear();
    m_takeSound.clear();
    m_hasRecording = false;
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
    // Playback stops and the clip is dropped before recording, so the file's sound never plays
    // over the take.
    stop();
    dropClip();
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
    // The take had no input (no server, or none that answered): nothing to save.
    if (m_recorder.rate() == 0)
        m_hasRecording = false;
    // A new take drops any replacement sound and trims to the whole take: 48000 samples give first
    // 0 and end 48000.
    m_takeSound.clear();
    m_trimFirst = 0;
    m_trimEnd = static_cast<qint64>(m_recorder.samples().size());
    // The new take can be played at once.
    clipFromTake();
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
    // The file is not overwritten while another player holds it; this player's own hold on the
    // same path is not counted.
    if (m_held.holders(path) - (ownHold ? 1 : 0) > 0)
        return false; // in use by another player
    const std::vector<int16_t>& take = takeSamples();
    const qint64 end = std::min<qint64>(m_trimEnd, static_cast<qint64>(take.size()));
    const qint64 first = std::min(m_trimFirst, end);
    // Only the trimmed part of the take is written, at the recorder's rate.
    if (!SoundFile::writePcm16Mono(path,
                                   std::vector<int16_t>(take.begin() + first, take.begin() + end),
                                   m_recorder.rate()))
        return false;
    // Saving under another name moves this player's hold from the old file to the new one.
    if (!ownHold) {
        releaseHold();
        m_held.hold(path);
        m_heldPath = path;
    }
    return true;
}
