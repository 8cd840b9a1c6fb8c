// SPDX-License-Identifier: GPL-3.0-or-later
#include "Timer.h"

namespace {
qint64 toNs(std::chrono::milliseconds ms)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(ms).count();
}
} // namespace

void Timer::setInterval(std::chrono::milliseconds interval)
{
    // A negative interval becomes 0, which leaves the timer unarmed.
    m_interval = interval.count() < 0 ? std::chrono::milliseconds(0) : interval;
    if (m_enabled)
        rearmFrom(m_inTick ? m_current : monotonicNow());
}

void Timer::setEnabled(bool enabled)
{
    // Enabling a running timer again keeps its grid instead of restarting it.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        rearmFrom(monotonicNow());
    else
        cancelWake();
}

void Timer::enableAfter(const Timer& other)
{
    const qint64 origin = other.m_inTick ? other.m_current : monotonicNow();
    m_enabled = true;
    rearmFrom(origin);
}

void Timer::rearmFrom(qint64 origin)
{
    if (!isArmed()) {
        cancelWake();
        return;
    }
    m_next = origin + toNs(m_interval);
    wakeAt(m_next);
}

void Timer::fire()
{
    // isArmed() also guarantees a step above 0 for the division below.
    if (!isArmed())
        return;
    m_current = m_next;
    // The next deadline stays on the grid; deadlines missed entirely (a
    // suspended machine) are dropped rather than fired in a burst.
    const qint64 step = toNs(m_interval);
    const qint64 now = monotonicNow();
    m_next = m_current + step;
    if (m_next <= now)
        m_next += ((now - m_next) / step + 1) * step;
    // Armed before the tick, so a handler's setInterval or setEnabled replaces this wake.
    wakeAt(m_next);

    // While set, setInterval and enableAfter count from m_current instead of now.
    m_inTick = true;
    emit tick();
    m_inTick = false;
}
