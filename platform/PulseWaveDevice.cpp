// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseWaveDevice.h"

#include "AudioMixer.h"
#include "HeldPaths.h"
#include "SoundFile.h"

#include <QAudioSource>
#include <QFileInfo>
#include <QMediaDevices>
#include <QThreadPool>

#include <cstring>

PulseWaveDevice::PulseWaveDevice(AudioMixer& mixer, QThreadPool& decoders, HeldPaths& held)
    : m_mixer(mixer), m_decoders(decoders), m_held(held), m_voice(mixer.addVoice()),
      m_clip(Clip::empty())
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
    m_clip = Clip::empty();
    m_lengthMs = 0;
    // Only the header is read here; the sound is decoded on another thread
    // while it already plays, so a long or odd file never holds up the window.
    std::shared_ptr<SoundFile::Decoder> decoder = SoundFile::Decoder::open(path);
    if (decoder) {
        auto clip = std::make_shared<Clip>();
        m_clip = clip;
        m_lengthMs = decoder->lengthMs();
        AudioMixer* mixer = &m_mixer;
        m_decoders.start(
            [decoder, clip, mixer] { decoder->decodeInto(*clip, [mixer] { mixer->clipGrew(); }); });
    }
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
    m_recorded.clear();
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
    const qint64 from = (m_playing && !m_rewound) ? currentPosition() : m_position;
    m_rewound = false;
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
    if (!m_open || m_source)
        return;
    if (deadlineNs) {
        if (m_expected == deadlineNs)
            return;
        m_expected = deadlineNs;
        m_expectedGeneration = m_mixer.streamGeneration();
        if (hasSoundFrom(0))
            m_mixer.start(m_voice, m_clip, 0, deadlineNs, false);
    } else if (m_expected) {
        m_expected.reset();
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
    m_recorded.clear();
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
    stop();
    dropClip();
    stopRecording();
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    if (input.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(input.preferredFormat().sampleRate());
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!input.isFormatSupported(format))
        format = input.preferredFormat();
    m_source = new QAudioSource(input, format);
    m_input = m_source->start();
    if (!m_input) {
        delete m_source;
        m_source = nullptr;
        return false;
    }
    m_recordRate = format.sampleRate();
    m_inputChannels = std::max(1, format.channelCount());
    m_inputFormat = format.sampleFormat();
    m_pending.clear();
    m_recorded.clear();
    m_hasRecording = true;
    QObject::connect(m_input, &QIODevice::readyRead, m_source, [this] { takeRecordedInput(); });
    return true;
}

void PulseWaveDevice::takeRecordedInput()
{
    if (!m_input)
        return;
    m_pending += m_input->readAll();
    int bytes = 2;
    switch (m_inputFormat) {
    case QAudioFormat::UInt8:
        bytes = 1;
        break;
    case QAudioFormat::Int32:
    case QAudioFormat::Float:
        bytes = 4;
        break;
    default:
        break;
    }
    const int frameBytes = bytes * m_inputChannels;
    const qsizetype frames = m_pending.size() / frameBytes;
    const char* data = m_pending.constData();
    for (qsizetype f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < m_inputChannels; ++c) {
            const char* p = data + f * frameBytes + c * bytes;
            switch (m_inputFormat) {
            case QAudioFormat::UInt8:
                sum += (static_cast<unsigned char>(*p) - 128) / 128.0f;
                break;
            case QAudioFormat::Int32: {
                int32_t v;
                std::memcpy(&v, p, 4);
                sum += static_cast<float>(v) / 2147483648.0f;
                break;
            }
            case QAudioFormat::Float: {
                float v;
                std::memcpy(&v, p, 4);
                sum += v;
                break;
            }
            default: {
                int16_t v;
                std::memcpy(&v, p, 2);
                sum += static_cast<float>(v) / 32768.0f;
                break;
            }
            }
        }
        const float mono = std::clamp(sum / static_cast<float>(m_inputChannels), -1.0f, 1.0f);
        m_recorded.push_back(static_cast<int16_t>(std::lround(mono * 32767.0f)));
    }
    m_pending.remove(0, frames * frameBytes);
}

void PulseWaveDevice::stopRecording()
{
    if (!m_source)
        return;
    takeRecordedInput();
    m_source->stop();
    m_source->deleteLater();
    m_source = nullptr;
    m_input = nullptr;
    m_clip = SoundFile::clipFromPcm16(m_recorded, m_recordRate);
    m_lengthMs = static_cast<qint64>(m_recorded.size()) * 1000 / std::max(1, m_recordRate);
    m_position = 0;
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
    if (!SoundFile::writePcm16Mono(path, m_recorded, m_recordRate))
        return false;
    if (!ownHold) {
        releaseHold();
        m_held.hold(path);
        m_heldPath = path;
    }
    return true;
}
