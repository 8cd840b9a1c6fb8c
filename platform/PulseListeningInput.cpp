// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseListeningInput.h"

#include <pulse/pulseaudio.h>

#include <QDateTime>

namespace {
// Listening waits for whole sounds, so the server may gather a tenth of a
// second before it wakes us: fewer wake-ups over hours of listening.
constexpr int FragmentMs = 100;
} // namespace

PulseListeningInput::PulseListeningInput(PulseConnection& connection)
    : m_connection(connection),
      m_input(connection, {"Listening", FragmentMs, PA_STREAM_ADJUST_LATENCY},
              [this](const int16_t* samples, qint64 frames) { read(samples, frames); })
{
    // Registered so that connectionReady(), connectionLost() and defaultDevicesChanged() reach
    // this input.
    m_connection.addClient(*this);
}

PulseListeningInput::~PulseListeningInput()
{
    // Stopping first drops the stream and clears the block under the lock, before the client is
    // unregistered.
    stop();
    m_connection.removeClient(*this);
}

void PulseListeningInput::start(Block block)
{
    if (!m_connection.isRunning())
        return;
    Lock lock(m_connection.loop());
    m_block = std::move(block);
    // When the connection is not ready yet, the stream opens later in connectionReady(), which
    // checks the block set just above.
    if (m_connection.request())
        m_input.open(Rate);
}

void PulseListeningInput::stop()
{
    if (!m_connection.isRunning())
        return;
    Lock lock(m_connection.loop());
    // With the block cleared, read() ignores anything still arriving, and connectionReady() does
    // not reopen the stream.
    m_block = nullptr;
    m_input.drop();
}

void PulseListeningInput::connectionReady()
{
    if (m_block)
        m_input.open(Rate);
}

void PulseListeningInput::connectionLost()
{
    // The stream went with the server; dropping it lets a later connectionReady() open a new one.
    m_input.drop();
}

void PulseListeningInput::defaultDevicesChanged()
{
    // Only an input that was started follows the new default.
    if (m_block)
        m_input.followDefaultInput(Rate);
}

void PulseListeningInput::read(const int16_t* samples, long long frames)
{
    if (!m_block || frames <= 0)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A hole is passed on as a frame count with no samples, so the taker still learns how long it
    // was.
    if (!samples) {
        m_block(nullptr, static_cast<std::size_t>(frames), now);
        return;
    }
    // The buffer is reused between calls and only grows when a block is longer than any before it.
    m_floats.resize(static_cast<std::size_t>(frames));
    for (long long i = 0; i < frames; ++i)
        m_floats[static_cast<std::size_t>(i)] = samples[i] * (1.0f / 32768.0f);
    m_block(m_floats.data(), m_floats.size(), now);
}
