// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputRecorder.h"

#include "MonotonicClock.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {
// The server hands the input over in blocks of this length.
constexpr int FragmentMs = 20;
// How long stop() waits for the sound still on its way: a few blocks, and
// never long for a server that does not answer.
constexpr qint64 LastSoundWaitNs = 250'000'000;
} // namespace

InputRecorder::InputRecorder(PulseConnection& connection) : m_connection(connection)
{
    m_connection.addClient(*this);
}

InputRecorder::~InputRecorder()
{
    stop();
    m_connection.removeClient(*this);
}

void InputRecorder::clear()
{
    stop();
    Lock lock(m_connection.loop());
    m_samples.clear();
}

bool InputRecorder::start()
{
    clear();
    if (!m_connection.isRunning())
        return false;
    Lock lock(m_connection.loop());
    m_recording = true;
    m_startNs = MonotonicClock::nowNs();
    m_rate = 0;
    m_samples.clear();
    // Without a ready connection the input is opened once there is one.
    if (m_connection.request())
        openStream();
    return true;
}

qint64 InputRecorder::framesAt(qint64 ns) const
{
    return static_cast<qint64>(static_cast<double>(ns - m_startNs) * m_rate / 1e9);
}

void InputRecorder::stop()
{
    if (!m_recording)
        return;
    const qint64 stopNs = MonotonicClock::nowNs();
    // The sound of the last few milliseconds is still on its way: wait for
    // it while an input is open.
    for (;;) {
        {
            Lock lock(m_connection.loop());
            if (!m_stream || m_rate == 0 ||
                static_cast<qint64>(m_samples.size()) >= framesAt(stopNs))
                break;
        }
        if (MonotonicClock::nowNs() - stopNs >= LastSoundWaitNs)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Lock lock(m_connection.loop());
    m_recording = false;
    dropStream();
    // Exactly the time the take ran: what came after the stop goes, a
    // stretch the server never delivered is silence.
    if (m_rate > 0)
        m_samples.resize(static_cast<std::size_t>(std::max<qint64>(0, framesAt(stopNs))), 0);
}

void InputRecorder::connectionReady()
{
    openStream();
}

void InputRecorder::connectionLost()
{
    dropStream();
}

void InputRecorder::defaultDevicesChanged()
{
    if (!m_recording)
        return;
    if (!m_stream) {
        openStream();
        return;
    }
    // With no microphone as the default the stream stays where it is; the
    // server moves it if its input goes.
    const std::optional<PulseConnection::Input>& input = m_connection.defaultInput();
    if (!input || input->name == m_device)
        return;
    if (pa_stream_get_state(m_stream) != PA_STREAM_READY) {
        dropStream();
        openStream();
        return;
    }
    m_device = input->name;
    if (pa_operation* moving = pa_context_move_source_output_by_name(
            pa_stream_get_context(m_stream), pa_stream_get_index(m_stream), m_device.c_str(),
            nullptr, nullptr))
        pa_operation_unref(moving);
}

void InputRecorder::openStream()
{
    if (m_stream || !m_recording)
        return;
    pa_context* context = m_connection.context();
    const std::optional<PulseConnection::Input>& input = m_connection.defaultInput();
    // Without a microphone yet, the connection says when one is there.
    if (!context || !input)
        return;
    // A take keeps the rate of the input first heard; the server converts
    // what a later input delivers.
    const int rate = m_rate > 0 ? m_rate : input->rate;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<uint32_t>(rate), 1};
    if (!pa_sample_spec_valid(&spec))
        return;
    m_stream = pa_stream_new(context, "Recording", &spec, nullptr);
    if (!m_stream) {
        m_connection.retryLater();
        return;
    }
    m_device = input->name;
    m_delivering = false;
    pa_stream_set_state_callback(m_stream, &InputRecorder::onStreamState, this);
    pa_stream_set_read_callback(m_stream, &InputRecorder::onRead, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(rate * FragmentMs / 1000 * sizeof(int16_t));
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_record(m_stream, m_device.c_str(), &attr, flags) < 0) {
        dropStream();
        m_connection.retryLater();
    }
}

void InputRecorder::dropStream()
{
    if (!m_stream)
        return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
    m_delivering = false;
}

void InputRecorder::onStreamState(pa_stream* s, void* self)
{
    auto* recorder = static_cast<InputRecorder*>(self);
    switch (pa_stream_get_state(s)) {
    case PA_STREAM_READY:
        // The server has an input for the take: from here on it is a
        // recording, silent or not.
        if (recorder->m_rate == 0)
            recorder->m_rate = static_cast<int>(pa_stream_get_sample_spec(s)->rate);
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        // Its input went, or the server refused it: open one again in a while.
        recorder->dropStream();
        recorder->m_connection.retryLater();
        break;
    default:
        break;
    }
}

void InputRecorder::onRead(pa_stream*, size_t, void* self)
{
    static_cast<InputRecorder*>(self)->take();
}

void InputRecorder::take()
{
    while (m_stream && pa_stream_readable_size(m_stream) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(m_stream, &data, &bytes) < 0 || bytes == 0)
            return;
        const auto frames = static_cast<qint64>(bytes / sizeof(int16_t));
        if (!m_delivering) {
            // This stream's first sound: it goes where the take stands by
            // the clock when it was heard, after silence for a stretch
            // with no input (a server that answered late or came back).
            m_delivering = true;
            pa_usec_t latency = 0;
            int negative = 0;
            qint64 heardNs = MonotonicClock::nowNs();
            if (pa_stream_get_latency(m_stream, &latency, &negative) == 0 && !negative)
                heardNs -= static_cast<qint64>(latency) * 1000;
            else
                heardNs -= frames * 1'000'000'000 / m_rate;
            const qint64 at = framesAt(heardNs);
            if (at > static_cast<qint64>(m_samples.size()))
                m_samples.resize(static_cast<std::size_t>(at), 0);
        }
        const std::size_t old = m_samples.size();
        m_samples.resize(old + static_cast<std::size_t>(frames), 0);
        if (data) // else a hole in the input: silence
            std::memcpy(m_samples.data() + old, data, static_cast<std::size_t>(frames) * 2);
        pa_stream_drop(m_stream);
    }
}
