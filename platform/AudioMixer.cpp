// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioMixer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
constexpr int Channels = 2;
constexpr int BytesPerFrame = Channels * 2;
// What is asked of the server; it grants about three quarters. Smaller
// buffers ran dry on PulseAudio every few seconds, and each time the server
// stretches the stream with silence: a click in the phrase and every later
// repeat late by as much. This size is the smallest that kept a steady stream.
constexpr int BufferMs = 50;
constexpr int PumpMs = 4;
constexpr double PauseAfterIdleSeconds = 3.0;
// How fast the envelope may sink: covers any drift between the sound card's
// clock and ours (2 frames a second per 100 ppm, with room to spare).
constexpr double EnvelopeDecayPerSecond = AudioMixer::Rate * 5e-4;

double clockSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

AudioMixer::AudioMixer()
{
    m_thread.setObjectName(QStringLiteral("audio-mixer"));
    m_thread.start(QThread::TimeCriticalPriority);
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // Build the stream on the mixer thread and wait, so that the first sound
    // of the program does not pay for the connection to the server.
    QMetaObject::invokeMethod(
        m_worker, [this] { openStream(); }, Qt::BlockingQueuedConnection);
}

AudioMixer::~AudioMixer()
{
    if (m_thread.isRunning()) {
        QMetaObject::invokeMethod(
            m_worker,
            [this] {
                delete m_pumpTimer;
                m_pumpTimer = nullptr;
                if (m_sink) {
                    m_sink->stop();
                    delete m_sink;
                    m_sink = nullptr;
                }
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
}

void AudioMixer::openStream()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return; // no sound server: every voice stays silent
    QAudioFormat format;
    format.setSampleRate(Rate);
    format.setChannelCount(Channels);
    format.setSampleFormat(QAudioFormat::Int16);
    m_sink = new QAudioSink(device, format);
    m_sink->setBufferSize(Rate * BytesPerFrame * BufferMs / 1000);
    m_stream = m_sink->start();
    if (!m_stream || m_sink->error() != QAudio::NoError) {
        delete m_sink;
        m_sink = nullptr;
        m_stream = nullptr;
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_hasOutput = true;
    }
    m_pumpTimer = new QTimer;
    m_pumpTimer->setTimerType(Qt::PreciseTimer);
    m_pumpTimer->setInterval(PumpMs);
    QObject::connect(m_pumpTimer, &QTimer::timeout, m_pumpTimer, [this] { pump(); });
    m_pumpTimer->start();
    pump();
}

void AudioMixer::pump()
{
    if (!m_sink || !m_stream)
        return;
    const qint64 frames = m_sink->bytesFree() / BytesPerFrame;
    if (frames <= 0)
        return;
    m_mix.assign(static_cast<std::size_t>(frames * Channels), 0.0f);
    bool pause = false;
    {
        std::lock_guard lock(m_mutex);
        render(m_mix.data(), frames);
        m_written += frames;
        const double now = clockSeconds();
        const bool idle = std::none_of(m_voices.begin(), m_voices.end(), [](const auto& v) {
            return v.second.inUse || v.second.current || v.second.queued;
        });
        if (!idle)
            m_idleSince = -1;
        else if (m_idleSince < 0)
            m_idleSince = now;
        else if (now - m_idleSince > PauseAfterIdleSeconds)
            pause = m_paused = true;
        const double offset = static_cast<double>(m_written) - now * Rate;
        m_envelope =
            m_lastPump < 0
                ? offset
                : std::max(offset, m_envelope - (now - m_lastPump) * EnvelopeDecayPerSecond);
        m_lastPump = now;
    }
    m_out.resize(m_mix.size());
    std::transform(m_mix.begin(), m_mix.end(), m_out.begin(), [](float v) {
        return static_cast<int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    });
    m_stream->write(reinterpret_cast<const char*>(m_out.data()),
                    static_cast<qint64>(m_out.size() * sizeof(int16_t)));
    // Left unfed, the stream plays out what it holds and runs dry. A sound
    // started later then fills an empty stream and is heard at once, instead
    // of waiting behind a buffer of silence.
    if (pause)
        m_pumpTimer->stop();
}

void AudioMixer::resumeStream()
{
    if (!m_sink)
        return;
    m_pumpTimer->start();
    pump();
}

// Called with the mutex held.
void AudioMixer::wakeLocked()
{
    m_idleSince = -1;
    if (!m_paused)
        return;
    m_paused = false;
    // The stream stood still while the clock went on: measure the write
    // position's lead afresh.
    m_lastPump = -1;
    QMetaObject::invokeMethod(
        m_worker, [this] { resumeStream(); }, Qt::QueuedConnection);
}

void AudioMixer::setInUse(int voice, bool inUse)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_voices.find(voice);
    if (it == m_voices.end())
        return;
    it->second.inUse = inUse;
    if (inUse)
        wakeLocked();
}

qint64 AudioMixer::positionOf(const Segment& segment, qint64 frame)
{
    return segment.fromPos + (frame - segment.at);
}

// Called with the mutex held; mixes frames [m_written, m_written + frames).
void AudioMixer::render(float* out, qint64 frames)
{
    const qint64 first = m_written;
    const qint64 end = first + frames;
    for (auto& [id, voice] : m_voices) {
        qint64 frame = first;
        while (frame < end && voice.current) {
            // The queued start takes over when its frame comes.
            if (voice.queued && voice.queued->at <= frame) {
                voice.current = std::move(voice.queued);
                voice.queued.reset();
            }
            const Segment& seg = *voice.current;
            const qint64 stopAt = voice.queued ? std::min(end, voice.queued->at) : end;
            const qint64 length = seg.clip ? seg.clip->frames() : 0;
            if (frame < seg.at) {
                frame = std::min(stopAt, seg.at);
                continue;
            }
            if (length == 0) {
                frame = stopAt;
                if (!voice.queued)
                    voice.current.reset();
                continue;
            }
            while (frame < stopAt) {
                qint64 pos = positionOf(seg, frame);
                if (seg.loop)
                    pos %= length;
                if (pos >= length)
                    break;
                const float* in = &seg.clip->samples[static_cast<std::size_t>(pos * Channels)];
                float* o = &out[(frame - first) * Channels];
                o[0] += in[0];
                o[1] += in[1];
                ++frame;
            }
            if (frame < stopAt) {
                // The sound has ended; wait for the queued start, if any.
                if (voice.queued)
                    frame = stopAt;
                else
                    voice.current.reset();
            }
        }
        if (!voice.current && voice.queued && voice.queued->at < end) {
            voice.current = std::move(voice.queued);
            voice.queued.reset();
        }
    }
}

int AudioMixer::addVoice()
{
    std::lock_guard lock(m_mutex);
    const int id = m_nextVoice++;
    m_voices.emplace(id, Voice{});
    return id;
}

void AudioMixer::removeVoice(int voice)
{
    std::lock_guard lock(m_mutex);
    m_voices.erase(voice);
}

qint64 AudioMixer::nextFrame() const
{
    std::lock_guard lock(m_mutex);
    return m_written;
}

qint64 AudioMixer::placementFrame() const
{
    std::lock_guard lock(m_mutex);
    if (m_lastPump < 0)
        return m_written;
    const auto smooth = static_cast<qint64>(std::ceil(clockSeconds() * Rate + m_envelope));
    return std::max(m_written, smooth);
}

void AudioMixer::start(int voice, std::shared_ptr<const Clip> clip, qint64 fromPos, qint64 at,
                       bool loop)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_voices.find(voice);
    if (it == m_voices.end())
        return;
    wakeLocked();
    if (at < m_written) {
        // Too late for its frame: keep the sound on its grid by starting that
        // much into it. Decided here, under the lock, because the write
        // position moves on between any earlier look and now.
        fromPos += m_written - at;
        at = m_written;
    }
    Segment segment{std::move(clip), at, fromPos, loop};
    Voice& v = it->second;
    if (v.current && segment.at > m_written) {
        v.queued = std::move(segment);
    } else {
        v.current = std::move(segment);
        v.queued.reset();
    }
}

qint64 AudioMixer::stop(int voice)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_voices.find(voice);
    if (it == m_voices.end() || !it->second.current)
        return 0;
    const Segment& seg = *it->second.current;
    const qint64 length = seg.clip ? seg.clip->frames() : 0;
    qint64 pos = std::max(seg.fromPos, positionOf(seg, m_written));
    pos = seg.loop && length > 0 ? pos % length : std::min(pos, length);
    it->second.current.reset();
    it->second.queued.reset();
    return pos;
}

bool AudioMixer::isSounding(int voice) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_voices.find(voice);
    return it != m_voices.end() && (it->second.current || it->second.queued);
}

bool AudioMixer::hasOutput() const
{
    std::lock_guard lock(m_mutex);
    return m_hasOutput;
}
