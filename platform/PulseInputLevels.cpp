// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseInputLevels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Keeps references to the connection and the tap only; nothing is listened to until start().
PulseInputLevels::PulseInputLevels(PulseConnection& connection, InputTap& input)
    : m_connection(connection), m_input(input)
{
}

PulseInputLevels::~PulseInputLevels()
{
    // Leaves the tap before the sums and their mutex are destroyed, so no later inputHeard()
    // reaches them.
    stop();
}

void PulseInputLevels::start()
{
    // With no connection thread running there is no stream to hear, so start() and stop() both do
    // nothing.
    if (!m_connection.isRunning())
        return;
    Lock lock(m_connection.loop());
    m_input.add(*this);
}

void PulseInputLevels::stop()
{
    if (!m_connection.isRunning())
        return;
    Lock lock(m_connection.loop());
    m_input.remove(*this);
}

LevelBlock PulseInputLevels::take()
{
    std::lock_guard<std::mutex> lock(m_sumsLock);
    LevelBlock block;
    block.frames = m_frames;
    block.peak = m_peak;
    block.clipped = m_clipped;
    // The mean of squares over every frame summed since the last take, then its root: 100 frames
    // with a scaled sum of 1.0 give sqrt(0.01) = 0.1. With no frames the rms is 0 rather than a
    // division by zero.
    block.rms = m_frames > 0 ? static_cast<float>(std::sqrt(m_sumSquares / double(m_frames))) : 0;
    // Reset in the same locked step as the read, so each frame counts in exactly one block.
    m_peak = 0;
    m_sumSquares = 0;
    m_frames = 0;
    m_clipped = false;
    return block;
}

void PulseInputLevels::inputHeard(const int16_t* samples, qint64 frames)
{
    int peak = 0;
    double sumSquares = 0;
    bool clipped = false;
    // A hole still adds its frames below, with no level, so it lowers the block's rms.
    if (samples) { // else a hole in the input: silence
        for (qint64 i = 0; i < frames; ++i) {
            // Widened to int first, so std::abs(-32768) is 32768 and gives a peak of exactly 1.0
            // below.
            const int s = samples[i];
            peak = std::max(peak, std::abs(s));
            sumSquares += double(s) * s;
            clipped = clipped || s == 32767 || s == -32768;
        }
    }
    // The loop runs outside the mutex and only the merge takes it, so take() never waits on a
    // whole block.
    std::lock_guard<std::mutex> lock(m_sumsLock);
    m_peak = std::max(m_peak, static_cast<float>(peak) / 32768.0f);
    // The squares are scaled to a full scale of 1.0 once per call, not once per sample.
    m_sumSquares += sumSquares / (32768.0 * 32768.0);
    m_frames += frames;
    m_clipped = m_clipped || clipped;
}
