// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioMixer.h"

#include "MonotonicClock.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace {
constexpr int Channels = 2;
constexpr qint64 BytesPerFrame = Channels * sizeof(float);
// Queued ahead of the server's read position: longer than any stall a busy
// desktop puts on a normal thread, so a repeat is in the server's hands long
// before it is due.
constexpr qint64 HorizonFrames = AudioMixer::Rate * 3 / 2;
// How close to what the server still holds a change may be written.
constexpr qint64 MarginFrames = AudioMixer::Rate * 5 / 1000;
constexpr qint64 ChunkFrames = AudioMixer::Rate / 10;
constexpr qint64 RequestFrames = AudioMixer::Rate / 5;
constexpr qint64 LongestClipNs = Clip::LongestMs * 1'000'000;
void unrefOperation(pa_operation* operation)
{
    if (operation)
        pa_operation_unref(operation);
}
} // namespace

// The default output may have changed: follow it.
void AudioMixer::defaultDevicesChanged()
{
    const std::string& output = m_connection.defaultOutput();
    if (output.empty() || !m_stream || !m_ready)
        return;
    const char* current = pa_stream_get_device_name(m_stream);
    if (current && output == current)
        return;
    unrefOperation(pa_context_move_sink_input_by_name(pa_stream_get_context(m_stream),
                                                      pa_stream_get_index(m_stream), output.c_str(),
                                                      nullptr, nullptr));
}

AudioMixer::AudioMixer(PulseConnection& connection, std::chrono::milliseconds restAfter)
    : m_connection(connection), m_loop(connection.loop()),
      m_restAfterFrames(restAfter.count() * Rate / 1000), m_schedule(m_restAfterFrames),
      m_clock(Rate)
{
    m_connection.addClient(*this);
}

AudioMixer::~AudioMixer()
{
    {
        Lock lock(m_loop);
        m_closing = true;
        dropStream();
        m_connection.removeClient(*this);
    }
    // What this mixer left for the connection's thread to do runs before it goes.
    m_connection.drain();
}

void AudioMixer::connectionReady()
{
    openStreamIfWanted();
}

void AudioMixer::connectionLost()
{
    dropStream();
}

bool AudioMixer::wantsStream() const
{
    return !m_pending.empty() || m_schedule.anyInUse();
}

void AudioMixer::openStreamIfWanted()
{
    if (m_stream || m_closing || !wantsStream())
        return;
    // Without a ready connection the stream follows once there is one.
    if (m_connection.request())
        openStream();
}

void AudioMixer::openStream()
{
    pa_context* context = m_connection.context();
    if (m_closing || !context)
        return;
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, Rate, Channels};
    m_stream = pa_stream_new(context, "Phrases", &spec, nullptr);
    if (!m_stream) {
        m_connection.retryLater();
        return;
    }
    pa_stream_set_state_callback(m_stream, &AudioMixer::onStreamState, this);
    pa_stream_set_write_callback(m_stream, &AudioMixer::onWrite, this);
    pa_stream_set_latency_update_callback(m_stream, &AudioMixer::onTiming, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>((HorizonFrames + MarginFrames) * BytesPerFrame);
    // A new stream waits for its first frame: a server runs a stream it has
    // made at once, and would take from it whatever the first sound was to
    // fill if that is written late (a busy machine). After that, play
    // whatever is there, never wait to fill up first (runOnThroughGaps()).
    attr.prebuf = static_cast<uint32_t>(BytesPerFrame);
    attr.minreq = static_cast<uint32_t>(RequestFrames * BytesPerFrame);
    attr.fragsize = static_cast<uint32_t>(-1);
    // Never corked (libpulse 16 reports nonsense times for a stream uncorked
    // after it had run): an idle stream is closed instead.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
        dropStream();
        m_connection.retryLater();
    }
}

void AudioMixer::onStreamState(pa_stream* s, void* self)
{
    auto* mixer = static_cast<AudioMixer*>(self);
    switch (pa_stream_get_state(s)) {
    case PA_STREAM_READY:
        mixer->m_ready = true;
        ++mixer->m_generation;
        mixer->m_written = 0;
        mixer->m_waitsForFirstFrames = true;
        mixer->m_clock.reset();
        mixer->placePending();
        mixer->writeAhead();
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        mixer->dropStream();
        mixer->m_connection.retryLater();
        break;
    default:
        break;
    }
}

void AudioMixer::dropStream()
{
    if (!m_stream)
        return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_set_latency_update_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
    m_ready = false;
    m_dirtyFrom = MixSchedule::Never;
    // Frames of a stream that is gone mean nothing on the next one.
    m_schedule.clear();
}

qint64 AudioMixer::audibleFrame() const
{
    pa_usec_t usec = 0;
    if (!m_ready || pa_stream_get_time(m_stream, &usec) < 0)
        return 0;
    return static_cast<qint64>(usec * Rate / 1'000'000);
}

qint64 AudioMixer::earliestFrame() const
{
    // The server has handed the output the frames up to the sink's latency
    // ahead of what sounds; changing those makes it rewind its output, which
    // a sink may do late or not at all. Beyond them a change is taken as is.
    // A sink that buffers for long (a laptop's, for power) is rewound all the
    // same, so that a click is still heard at once.
    qint64 sinkFrames = 0;
    if (const pa_timing_info* timing = m_ready ? pa_stream_get_timing_info(m_stream) : nullptr)
        sinkFrames =
            static_cast<qint64>(std::min<pa_usec_t>(timing->sink_usec, 50'000) * Rate / 1'000'000);
    return audibleFrame() + sinkFrames + MarginFrames;
}

std::optional<qint64> AudioMixer::firstWholeFrame() const
{
    // What a server that never gives back what it took has taken is lost:
    // silence written there is silence all the same, a start is cut.
    const auto untaken = m_clock.firstUntaken(MonotonicClock::nowNs());
    return untaken ? std::optional<qint64>(*untaken + MarginFrames) : std::nullopt;
}

void AudioMixer::onTiming(pa_stream* s, void* self)
{
    auto* mixer = static_cast<AudioMixer*>(self);
    const pa_timing_info* timing = pa_stream_get_timing_info(s);
    if (!mixer->m_ready || !timing || timing->read_index_corrupt)
        return;
    const qint64 ageNs = static_cast<qint64>(pa_timeval_age(&timing->timestamp)) * 1000;
    mixer->m_clock.taken(MonotonicClock::nowNs() - ageNs, timing->read_index / BytesPerFrame);
}

void AudioMixer::onWrite(pa_stream*, size_t, void* self)
{
    static_cast<AudioMixer*>(self)->writeAhead();
}

void AudioMixer::writeAhead()
{
    if (!m_ready)
        return;
    const qint64 audible = audibleFrame();
    m_clock.report(MonotonicClock::nowNs(), audible);
    m_schedule.forget(audible - m_restAfterFrames);
    if (m_pending.empty() && m_schedule.isIdle(audible)) {
        // Closed from the main loop, not from inside the stream's own
        // callback.
        pa_mainloop_api_once(
            pa_threaded_mainloop_get_api(m_loop),
            [](pa_mainloop_api*, void* self) {
                auto* mixer = static_cast<AudioMixer*>(self);
                if (mixer->m_ready && mixer->m_pending.empty() &&
                    mixer->m_schedule.isIdle(mixer->audibleFrame()))
                    mixer->dropStream();
            },
            this);
        return;
    }
    const qint64 earliest = earliestFrame();
    keepStartsWhole(earliest);
    // Fallen behind (the stream ran dry): go on from what can still sound.
    m_written = std::max(m_written, earliest);
    const qint64 target = earliest + HorizonFrames;
    while (m_written < target) {
        const qint64 count = std::min(ChunkFrames, target - m_written);
        m_mix.assign(static_cast<std::size_t>(count * Channels), 0.0f);
        const qint64 ready = m_schedule.render(m_mix.data(), m_written, count);
        if (ready <= 0)
            break;
        pa_stream_write(m_stream, m_mix.data(), static_cast<size_t>(ready * BytesPerFrame), nullptr,
                        m_written * BytesPerFrame, PA_SEEK_ABSOLUTE);
        m_schedule.written(m_written, m_written + ready);
        m_written += ready;
        runOnThroughGaps();
        if (ready < count)
            break; // a clip still being decoded: the rest when it has grown
    }
}

// A first start placed to sound whole whose first frames the stream can no
// longer take by the time it is written (this thread was held up, a clip
// was decoded late) would lose its head: it moves whole to the first frame
// that can still sound, and its voice's grid with it.
void AudioMixer::keepStartsWhole(qint64 earliest)
{
    const qint64 whole = std::max(earliest, firstWholeFrame().value_or(earliest));
    for (const MixSchedule::Moved& moved : m_schedule.keepWhole(whole)) {
        m_placement.follow(moved.voice, moved.by);
        // Rewritten where it now sounds, should that be queued already.
        if (whole < m_written)
            markDirty(std::min(moved.from, whole));
    }
}

void AudioMixer::runOnThroughGaps()
{
    // Without this a stream that ran dry would stand still until refilled:
    // every start on the grid after the gap would sound late by it.
    if (!m_waitsForFirstFrames)
        return;
    m_waitsForFirstFrames = false;
    const pa_buffer_attr* granted = pa_stream_get_buffer_attr(m_stream);
    if (!granted)
        return;
    pa_buffer_attr attr = *granted;
    attr.prebuf = 0;
    unrefOperation(pa_stream_set_buffer_attr(m_stream, &attr, nullptr, nullptr));
}

void AudioMixer::rewriteFrom(qint64 frame)
{
    if (!m_ready)
        return;
    const qint64 from = std::max(frame, earliestFrame());
    if (from >= m_written) {
        writeAhead();
        return;
    }
    const qint64 queuedEnd = m_written;
    m_written = from;
    writeAhead();
    if (m_written < queuedEnd) {
        // What was queued there is no longer wanted, even if its
        // replacement is not ready yet: silence it.
        m_mix.assign(static_cast<std::size_t>((queuedEnd - m_written) * Channels), 0.0f);
        pa_stream_write(m_stream, m_mix.data(), m_mix.size() * sizeof(float), nullptr,
                        m_written * BytesPerFrame, PA_SEEK_ABSOLUTE);
    }
}

// One user action is several calls (halt, stop, close, open, play): the
// queued stream is rewritten once, for all of them, when they are done.
void AudioMixer::markDirty(qint64 frame)
{
    if (!m_ready)
        return;
    m_dirtyFrom = std::min(m_dirtyFrom, frame);
    if (m_flushPending)
        return;
    m_flushPending = true;
    pa_mainloop_api_once(
        pa_threaded_mainloop_get_api(m_loop),
        [](pa_mainloop_api*, void* self) {
            auto* mixer = static_cast<AudioMixer*>(self);
            mixer->m_flushPending = false;
            const qint64 from = std::exchange(mixer->m_dirtyFrom, MixSchedule::Never);
            if (from != MixSchedule::Never)
                mixer->rewriteFrom(from);
        },
        this);
}

int AudioMixer::addVoice()
{
    Lock lock(m_loop);
    return m_schedule.addVoice();
}

void AudioMixer::removeVoice(int voice)
{
    Lock lock(m_loop);
    dropPending(voice);
    m_schedule.stop(voice, std::numeric_limits<qint64>::min());
    m_schedule.removeVoice(voice);
    markDirty(earliestFrame());
}

void AudioMixer::setInUse(int voice, bool inUse)
{
    Lock lock(m_loop);
    m_schedule.setInUse(voice, inUse, audibleFrame());
    if (inUse)
        openStreamIfWanted();
}

qint64 AudioMixer::place(const PendingStart& start)
{
    const qint64 now = MonotonicClock::nowNs();
    m_clock.report(now, audibleFrame());
    return m_placement.place(m_schedule, m_clock, start, now, earliestFrame(), firstWholeFrame());
}

void AudioMixer::placePending()
{
    for (const PendingStart& start : std::exchange(m_pending, {}))
        place(start);
}

void AudioMixer::dropPending(int voice)
{
    std::erase_if(m_pending, [voice](const PendingStart& p) { return p.voice == voice; });
}

void AudioMixer::start(int voice, std::shared_ptr<const Clip> clip, qint64 fromPos,
                       std::optional<qint64> deadlineNs, bool loop)
{
    Lock lock(m_loop);
    PendingStart start{voice, std::move(clip), fromPos, deadlineNs, loop, MonotonicClock::nowNs()};
    if (m_ready) {
        markDirty(place(start));
        return;
    }
    // As on a stream: a start replaces the voice's sounds from its own on;
    // one long over is forgotten, so a server away for days costs nothing.
    std::erase_if(m_pending, [&](const PendingStart& p) {
        if (p.voice != voice)
            return false;
        const qint64 due = p.deadlineNs.value_or(p.askedNs);
        return !deadlineNs || due >= *deadlineNs || due < start.askedNs - LongestClipNs;
    });
    m_pending.push_back(std::move(start));
    openStreamIfWanted();
}

qint64 AudioMixer::stop(int voice)
{
    Lock lock(m_loop);
    dropPending(voice);
    const qint64 from = m_ready ? earliestFrame() : std::numeric_limits<qint64>::min();
    const qint64 reached = m_schedule.stop(voice, from);
    m_placement.forget(voice);
    markDirty(from);
    return reached;
}

void AudioMixer::withdraw(int voice)
{
    Lock lock(m_loop);
    std::erase_if(m_pending,
                  [voice](const PendingStart& p) { return p.voice == voice && p.deadlineNs; });
    const qint64 from = m_ready ? earliestFrame() : std::numeric_limits<qint64>::min();
    m_schedule.withdraw(voice, from);
    markDirty(from);
}

void AudioMixer::setGain(int voice, float gain)
{
    Lock lock(m_loop);
    // A repetition announced ahead is already in the stream: it is written
    // again with the new gain, so that it is heard at the next repetition,
    // not one later. Rewritten at once, not with the batch of a user's
    // action: it must not begin, half written, while the batch waits. One
    // that is about to begin, or whose head the server has taken, keeps its
    // gain whole.
    qint64 from = MixSchedule::Never;
    if (m_ready) {
        from = earliestFrame() + MarginFrames;
        if (const std::optional<qint64> whole = firstWholeFrame())
            from = std::max(from, *whole);
    }
    const qint64 changed = m_schedule.setGain(voice, gain, from);
    if (changed != MixSchedule::Never)
        rewriteFrom(changed);
}

std::optional<qint64> AudioMixer::position(int voice) const
{
    Lock lock(m_loop);
    for (const PendingStart& p : m_pending) {
        if (p.voice == voice && !p.deadlineNs)
            return p.fromPos; // about to sound
    }
    return m_ready ? m_schedule.positionAt(voice, audibleFrame()) : std::nullopt;
}

bool AudioMixer::isBusy(int voice) const
{
    Lock lock(m_loop);
    const bool pending = std::any_of(m_pending.begin(), m_pending.end(),
                                     [voice](const PendingStart& p) { return p.voice == voice; });
    return pending || (m_ready && m_schedule.isBusy(voice, audibleFrame()));
}

void AudioMixer::clipGrew()
{
    Lock lock(m_loop);
    writeAhead();
}

bool AudioMixer::hasOutput() const
{
    Lock lock(m_loop);
    return m_ready;
}

int AudioMixer::streamGeneration() const
{
    Lock lock(m_loop);
    return m_generation;
}
