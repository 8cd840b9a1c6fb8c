// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputRecorder.h"

#include "MonotonicClock.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {
// How long stop() waits for the sound still on its way: a few blocks, and
// never long for a server that does not answer.
constexpr qint64 LastSoundWaitNs = 250'000'000;
} // namespace

InputRecorder::InputRecorder(PulseConnection& connection, InputTap& input)
    : m_connection(connection), m_input(input)
{
}

InputRecorder::~InputRecorder()
{
    stop();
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
    m_delivering = false;
    m_samples.clear();
    // Without a ready connection the input is opened once there is one.
    m_input.add(*this);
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
            if (!m_input.stream() || m_rate == 0 ||
                static_cast<qint64>(m_samples.size()) >= framesAt(stopNs))
                break;
        }
        if (MonotonicClock::nowNs() - stopNs >= LastSoundWaitNs)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Lock lock(m_connection.loop());
    m_recording = false;
    m_input.holdRate(0);
    m_input.remove(*this);
    // Exactly the time the take ran: what came after the stop goes, a
    // stretch the server never delivered is silence.
    if (m_rate > 0)
        m_samples.resize(static_cast<std::size_t>(std::max<qint64>(0, framesAt(stopNs))), 0);
}

void InputRecorder::inputOpened(int rate)
{
    // The server has an input for the take: from here on it is a recording,
    // silent or not, at the rate first heard; this stream's first sound is
    // placed by the clock.
    if (m_rate == 0) {
        m_rate = rate;
        m_input.holdRate(rate);
    }
    m_delivering = false;
}

void InputRecorder::inputHeard(const int16_t* samples, qint64 frames)
{
    if (!m_recording || m_rate == 0)
        return;
    if (!m_delivering) {
        // This stream's first sound: it goes where the take stands by the
        // clock when it was heard, after silence for a stretch with no
        // input (a server that answered late or came back).
        m_delivering = true;
        pa_usec_t latency = 0;
        int negative = 0;
        qint64 heardNs = MonotonicClock::nowNs();
        if (pa_stream_get_latency(m_input.stream(), &latency, &negative) == 0 && !negative)
            heardNs -= static_cast<qint64>(latency) * 1000;
        else
            heardNs -= frames * 1'000'000'000 / m_rate;
        const qint64 at = framesAt(heardNs);
        if (at > static_cast<qint64>(m_samples.size()))
            m_samples.resize(static_cast<std::size_t>(at), 0);
        // The input was open before Record (the meter listens to it): what
        // it heard before then is not part of the take.
        m_framesBeforeTake = std::max<qint64>(0, -at);
    }
    const qint64 before = std::min(frames, m_framesBeforeTake);
    m_framesBeforeTake -= before;
    frames -= before;
    if (samples)
        samples += before;
    const std::size_t old = m_samples.size();
    m_samples.resize(old + static_cast<std::size_t>(frames), 0);
    if (samples) // else a hole in the input: silence
        std::memcpy(m_samples.data() + old, samples, static_cast<std::size_t>(frames) * 2);
}
