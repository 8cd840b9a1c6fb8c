// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioMixer.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <sched.h>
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
constexpr int RetryMs = 1000;
constexpr int FirstConnectMs = 1500;

qint64 steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void unrefOperation(pa_operation* operation)
{
    if (operation)
        pa_operation_unref(operation);
}
} // namespace

// The default output may have changed: follow it.
void AudioMixer::onServerEvent(pa_context* c, int type, void* self)
{
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SERVER)
        return;
    unrefOperation(pa_context_get_server_info(
        c,
        [](pa_context* ctx, const pa_server_info* info, void* me) {
            auto* mixer = static_cast<AudioMixer*>(me);
            if (!info || !info->default_sink_name || !mixer->m_stream || !mixer->m_ready)
                return;
            const char* current = pa_stream_get_device_name(mixer->m_stream);
            if (current && std::strcmp(current, info->default_sink_name) == 0)
                return;
            unrefOperation(
                pa_context_move_sink_input_by_name(ctx, pa_stream_get_index(mixer->m_stream),
                                                   info->default_sink_name, nullptr, nullptr));
        },
        self));
}

// The main loop's lock, taken unless the caller is the main loop's own thread
// (libpulse calls back with it held).
class AudioMixer::Lock {
public:
    explicit Lock(pa_threaded_mainloop* loop)
        : m_loop(pa_threaded_mainloop_in_thread(loop) ? nullptr : loop)
    {
        if (m_loop)
            pa_threaded_mainloop_lock(m_loop);
    }
    ~Lock()
    {
        if (m_loop)
            pa_threaded_mainloop_unlock(m_loop);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

AudioMixer::AudioMixer(std::chrono::milliseconds restAfter)
    : m_restAfterFrames(restAfter.count() * Rate / 1000), m_schedule(m_restAfterFrames),
      m_clock(Rate)
{
    m_loop = pa_threaded_mainloop_new();
    pa_threaded_mainloop_set_name(m_loop, "audio-mixer");
    if (pa_threaded_mainloop_start(m_loop) < 0)
        return;
    Lock lock(m_loop);
    // Real-time scheduling where the system grants it; refused quietly elsewhere.
    pa_mainloop_api_once(
        pa_threaded_mainloop_get_api(m_loop),
        [](pa_mainloop_api*, void*) {
            sched_param param{};
            param.sched_priority = 5;
            sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param);
        },
        nullptr);
    // Nothing here waits for the server, nor reads its client settings: a
    // frozen one only delays sound, and the program's windows come first.
    // A sound asked for sooner connects at once.
    reconnectLater(FirstConnectMs);
}

AudioMixer::~AudioMixer()
{
    {
        Lock lock(m_loop);
        m_closing = true;
        dropStream();
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            m_context = nullptr;
        }
        if (m_retry) {
            pa_threaded_mainloop_get_api(m_loop)->time_free(m_retry);
            m_retry = nullptr;
        }
    }
    // The loop's thread ends here, before anything else of the program goes.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

void AudioMixer::connect()
{
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Parlavo");
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
    m_context = pa_context_new_with_proplist(api, "Parlavo", props);
    pa_proplist_free(props);
    if (!m_context) {
        reconnectLater(RetryMs);
        return;
    }
    pa_context* context = m_context;
    pa_context_set_state_callback(context, &AudioMixer::onContextState, this);
    // With no server to be found the failure may already have been handled
    // by the state callback, which let the context go.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 &&
        m_context == context) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_unref(context);
        m_context = nullptr;
        reconnectLater(RetryMs);
    }
}

void AudioMixer::reconnectLater(int ms)
{
    if (m_closing || m_retry)
        return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, static_cast<pa_usec_t>(ms) * 1000);
    m_retry = api->time_new(
        api, &when,
        [](pa_mainloop_api* a, pa_time_event* e, const timeval*, void* self) {
            auto* mixer = static_cast<AudioMixer*>(self);
            a->time_free(e);
            mixer->m_retry = nullptr;
            if (mixer->m_closing)
                return;
            if (!mixer->m_context)
                mixer->connect();
            else if (!mixer->m_stream)
                mixer->openStreamIfWanted();
        },
        this);
}

void AudioMixer::onContextState(pa_context* c, void* self)
{
    auto* mixer = static_cast<AudioMixer*>(self);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
        pa_context_set_subscribe_callback(
            c,
            [](pa_context* ctx, pa_subscription_event_type_t type, uint32_t, void* me) {
                onServerEvent(ctx, static_cast<int>(type), me);
            },
            mixer);
        unrefOperation(pa_context_subscribe(c, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr));
        mixer->openStreamIfWanted();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // The server went away (or never answered): start again with a new
        // connection, which finds the server that took its place.
        mixer->dropStream();
        pa_context_set_state_callback(c, nullptr, nullptr);
        pa_context_set_subscribe_callback(c, nullptr, nullptr);
        pa_context_unref(c);
        mixer->m_context = nullptr;
        mixer->reconnectLater(RetryMs);
        break;
    default:
        break;
    }
}

bool AudioMixer::wantsStream() const
{
    return !m_pending.empty() || m_schedule.anyInUse();
}

void AudioMixer::openStreamIfWanted()
{
    if (m_stream || m_closing || !wantsStream())
        return;
    if (!m_context) {
        // Sound is wanted now: no waiting for the next attempt. Connecting
        // is left to the mixer's thread all the same, as a server named by
        // its host may take a name lookup.
        if (m_retry) {
            pa_threaded_mainloop_get_api(m_loop)->time_free(m_retry);
            m_retry = nullptr;
        }
        reconnectLater(0); // the stream follows once the connection is ready
    } else if (!m_retry) {
        openStream();
    }
}

void AudioMixer::openStream()
{
    if (m_closing || !m_context || pa_context_get_state(m_context) != PA_CONTEXT_READY)
        return;
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, Rate, Channels};
    m_stream = pa_stream_new(m_context, "Phrases", &spec, nullptr);
    if (!m_stream) {
        reconnectLater(RetryMs);
        return;
    }
    pa_stream_set_state_callback(m_stream, &AudioMixer::onStreamState, this);
    pa_stream_set_write_callback(m_stream, &AudioMixer::onWrite, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>((HorizonFrames + MarginFrames) * BytesPerFrame);
    // Play whatever is there, never wait to fill up first: after a gap the
    // next sound starts at once.
    attr.prebuf = 0;
    attr.minreq = static_cast<uint32_t>(RequestFrames * BytesPerFrame);
    attr.fragsize = static_cast<uint32_t>(-1);
    // Never corked (libpulse 16 reports nonsense times for a stream uncorked
    // after it had run): an idle stream is closed instead.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
        dropStream();
        reconnectLater(RetryMs);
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
        mixer->m_clock.reset();
        mixer->placePending();
        mixer->writeAhead();
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        mixer->dropStream();
        mixer->reconnectLater(RetryMs);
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

void AudioMixer::onWrite(pa_stream*, size_t, void* self)
{
    static_cast<AudioMixer*>(self)->writeAhead();
}

void AudioMixer::writeAhead()
{
    if (!m_ready)
        return;
    const qint64 audible = audibleFrame();
    m_clock.report(steadyNowNs(), audible);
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
        m_written += ready;
        if (ready < count)
            break; // a clip still being decoded: the rest when it has grown
    }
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
    const qint64 now = steadyNowNs();
    m_clock.report(now, audibleFrame());
    return m_placement.place(m_schedule, m_clock, start, now, earliestFrame());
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
    PendingStart start{voice, std::move(clip), fromPos, deadlineNs, loop, steadyNowNs()};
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
