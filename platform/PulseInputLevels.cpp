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

PulseInputLevels::PulseInputLevels(PulseConnection& connection)
    : m_connection(connection),
      m_input(connection, {"Input level", FragmentMs, PA_STREAM_ADJUST_LATENCY},
              [this](const int16_t* samples, qint64 frames) { read(samples, frames); })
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
    if (!m_wanted || (m_input.isOpen() && input && input->name == m_device))
        return;
    // Another microphone: listen to that one, at its own rate, so that full
    // scale is exactly what clips there.
    dropStream();
    openStream();
}

void PulseInputLevels::openStream()
{
    if (!m_wanted || m_input.isOpen())
        return;
    if (const std::optional<PulseConnection::Input>& input = m_connection.defaultInput())
        m_device = input->name;
    m_input.open();
}

void PulseInputLevels::dropStream()
{
    m_input.drop();
}

void PulseInputLevels::read(const int16_t* samples, long long frames)
{
    int peak = 0;
    double sumSquares = 0;
    bool clipped = false;
    if (samples) { // else a hole in the input: silence
        for (long long i = 0; i < frames; ++i) {
            const int s = samples[i];
            peak = std::max(peak, std::abs(s));
            sumSquares += double(s) * s;
            clipped = clipped || s == 32767 || s == -32768;
        }
    }
    std::lock_guard<std::mutex> lock(m_sumsLock);
    m_peak = std::max(m_peak, static_cast<float>(peak) / 32768.0f);
    m_sumSquares += sumSquares / (32768.0 * 32768.0);
    m_frames += frames;
    m_clipped = m_clipped || clipped;
}
