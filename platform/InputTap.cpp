// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputTap.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace {
// Short blocks: a take's last words arrive soon after Stop, and the meter
// follows the voice closely.
constexpr int FragmentMs = 20;
} // namespace

InputTap::InputTap(PulseConnection& connection)
    : m_connection(connection),
      m_input(
          connection,
          {"Input", FragmentMs,
           static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                          PA_STREAM_AUTO_TIMING_UPDATE)},
          [this](const int16_t* samples, qint64 frames) { heard(samples, frames); },
          [this](int rate) { opened(rate); })
{
    m_connection.addClient(*this);
}

InputTap::~InputTap()
{
    m_connection.removeClient(*this);
    PulseConnection::Lock lock(m_connection.loop());
    m_listeners.clear();
    m_input.drop();
}

void InputTap::add(Listener& listener)
{
    if (std::find(m_listeners.begin(), m_listeners.end(), &listener) != m_listeners.end())
        return;
    m_listeners.push_back(&listener);
    if (m_input.isOpen() && m_rate > 0)
        listener.inputOpened(m_rate);
    else if (m_connection.request())
        open();
}

void InputTap::remove(Listener& listener)
{
    std::erase(m_listeners, &listener);
    if (m_listeners.empty()) {
        m_input.drop();
        m_rate = 0;
    }
}

void InputTap::holdRate(int rate)
{
    m_heldRate = rate;
    // A take that ended on another input leaves the stream at its rate: the
    // meter goes back to the input's own.
    const std::optional<PulseConnection::Input>& input = m_connection.defaultInput();
    if (rate == 0 && m_input.isOpen() && m_rate > 0 && input && input->rate != m_rate) {
        m_input.drop();
        m_rate = 0;
        open();
    }
}

void InputTap::connectionReady()
{
    open();
}

void InputTap::connectionLost()
{
    m_input.drop();
    m_rate = 0;
}

void InputTap::defaultDevicesChanged()
{
    if (m_listeners.empty())
        return;
    if (m_heldRate > 0) {
        // The take goes on, converted, on the new input.
        m_input.followDefaultInput(m_heldRate);
        return;
    }
    const std::optional<PulseConnection::Input>& input = m_connection.defaultInput();
    if (m_input.isOpen() && (!input || input->name == m_input.device()))
        return;
    // Another microphone: listen to that one, at its own rate.
    m_input.drop();
    m_rate = 0;
    open();
}

void InputTap::open()
{
    if (m_listeners.empty() || m_input.isOpen())
        return;
    m_input.open(m_heldRate);
}

void InputTap::opened(int rate)
{
    m_rate = rate;
    // A listener may leave while being told.
    const std::vector<Listener*> listeners = m_listeners;
    for (Listener* listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            listener->inputOpened(rate);
}

void InputTap::heard(const int16_t* samples, qint64 frames)
{
    for (Listener* listener : m_listeners)
        listener->inputHeard(samples, frames);
}
