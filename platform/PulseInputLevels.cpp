// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseInputLevels.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
// Two blocks for each look of the meter: it follows the voice closely, and
// the server's thread wakes no more often than that needs.
constexpr int FragmentMs = 25;
} // namespace

PulseInputLevels::PulseInputLevels(PulseConnection& connection) : m_connection(connection)
{
    m_connection.addClient(*this);
}

PulseInputLevels::~PulseInputLevels()
{
    stop();
    m_connection.removeClient(*this);
}

void PulseInputLevels::start()
{
    if (!m_connection.isRunning())
        return;
    Lock lock(m_connection.loop());
    m_wanted = true;
    if (m_connection.request())
        openStream();
}

void PulseInputLevels::stop()
{
    if (!m_connection.isRunning())
        return;
    Lock lock(m_connection.loop());
    m_wanted = false;
    dropStream();
}

LevelBlock PulseInputLevels::take()
{
    std::lock_guard<std::mutex> lock(m_sumsLock);
    LevelBlock block;
    block.frames = m_frames;
    block.peak = m_peak;
    block.clipped = m_clipped;
    block.rms = m_frames > 0 ? static_cast<float>(std::sqrt(m_sumSquares / double(m_frames))) : 0;
    m_peak = 0;
    m_sumSquares = 0;
    m_frames = 0;
    m_clipped = false;
    return block;
}

void PulseInputLevels::connectionReady()
{
    openStream();
}

void PulseInputLevels::connectionLost()
{
    dropStream();
}

void PulseInputLevels::defaultDevicesChanged()
{
    const std::optional<PulseConnection::Input>& input = m_connection.defaultInput();
    if (!m_wanted || (m_stream && input && input->name == m_device))
        return;
    // Another microphone: listen to that one.
    dropStream();
    openStream();
}

void PulseInputLevels::openStream()
{
    if (m_stream || !m_wanted)
        return;
    pa_context* context = m_connection.context();
    const std::optional<PulseConnection::Input>& input = m_connection.defaultInput();
    if (!context || !input)
        return;
    // The input's own samples, as a recording gets them: full scale is
    // exactly what clips there.
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<uint32_t>(input->rate), 1};
    if (!pa_sample_spec_valid(&spec))
        return;
    m_stream = pa_stream_new(context, "Input level", &spec, nullptr);
    if (!m_stream) {
        m_connection.retryLater();
        return;
    }
    m_device = input->name;
    pa_stream_set_state_callback(m_stream, &PulseInputLevels::onStreamState, this);
    pa_stream_set_read_callback(m_stream, &PulseInputLevels::onRead, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(input->rate * FragmentMs / 1000 * sizeof(int16_t));
    if (pa_stream_connect_record(m_stream, m_device.c_str(), &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
        dropStream();
        m_connection.retryLater();
    }
}

void PulseInputLevels::dropStream()
{
    if (!m_stream)
        return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

void PulseInputLevels::onStreamState(pa_stream* s, void* self)
{
    auto* levels = static_cast<PulseInputLevels*>(self);
    const pa_stream_state_t state = pa_stream_get_state(s);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        levels->dropStream();
        levels->m_connection.retryLater();
    }
}

void PulseInputLevels::onRead(pa_stream*, size_t, void* self)
{
    static_cast<PulseInputLevels*>(self)->read();
}

void PulseInputLevels::read()
{
    while (m_stream && pa_stream_readable_size(m_stream) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(m_stream, &data, &bytes) < 0 || bytes == 0)
            return;
        const auto frames = static_cast<long long>(bytes / sizeof(int16_t));
        int peak = 0;
        double sumSquares = 0;
        bool clipped = false;
        if (data) { // else a hole in the input: silence
            const auto* samples = static_cast<const int16_t*>(data);
            for (long long i = 0; i < frames; ++i) {
                const int s = samples[i];
                peak = std::max(peak, std::abs(s));
                sumSquares += double(s) * s;
                clipped = clipped || s == 32767 || s == -32768;
            }
        }
        pa_stream_drop(m_stream);
        std::lock_guard<std::mutex> lock(m_sumsLock);
        m_peak = std::max(m_peak, static_cast<float>(peak) / 32768.0f);
        m_sumSquares += sumSquares / (32768.0 * 32768.0);
        m_frames += frames;
        m_clipped = m_clipped || clipped;
    }
}
