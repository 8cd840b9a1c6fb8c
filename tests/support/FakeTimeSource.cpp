// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTimeSource.h"

FakeTimeSource::FakeTimeSource(QDateTime start) : m_start(std::move(start)) {}

QDateTime FakeTimeSource::now() const
{
    // m_now counts nanoseconds from m_start, so dividing by a million gives the milliseconds
    // added.
    return m_start.addMSecs(m_now / 1'000'000);
}

Timer* FakeTimeSource::createTimer(QObject* parent)
{
    auto* timer = new FakeTimer(*this, parent);
    m_timers.append(timer);
    return timer;
}

void FakeTimeSource::advance(std::chrono::milliseconds duration)
{
    // Each pass fires only the earliest timer due by the target. Timers armed by a firing are
    // therefore found again on the next pass.
    const qint64 target = m_now + std::chrono::nanoseconds(duration).count();
    for (;;) {
        FakeTimer* due = nullptr;
        for (const QPointer<FakeTimer>& timer : std::as_const(m_timers)) {
            if (timer && timer->hasWake() && timer->wake() <= target &&
                (!due || timer->wake() < due->wake()))
                due = timer;
        }
        if (!due)
            break;
        // max keeps the clock from going back when a timer's wake is already past.
        m_now = std::max(m_now, due->wake());
        due->fireNow();
    }
    m_now = target;
    // Destroyed timers leave null pointers behind, and these are pruned here.
    m_timers.removeAll(nullptr);
}
