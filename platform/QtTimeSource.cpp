// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtTimeSource.h"

#include "MonotonicClock.h"
#include "Timer.h"

#include <QTimer>
#include <algorithm>

namespace {

// A Timer on a single-shot precise QTimer, re-armed at every tick towards the
// next deadline of its grid, so that a day of one-minute ticks does not drift.
class PreciseTimer : public Timer {
public:
    explicit PreciseTimer(QObject* parent) : Timer(parent), m_wake(this)
    {
        m_wake.setTimerType(Qt::PreciseTimer);
        m_wake.setSingleShot(true);
        connect(&m_wake, &QTimer::timeout, this, [this] {
            // QTimer works in whole milliseconds; never tick before the deadline.
            if (monotonicNow() < m_deadline) {
                wakeAt(m_deadline);
                return;
            }
            fire();
        });
    }

protected:
    qint64 monotonicNow() const override { return MonotonicClock::nowNs(); }

    void wakeAt(qint64 deadlineNs) override
    {
        m_deadline = deadlineNs;
        const qint64 remainingNs = std::max<qint64>(0, deadlineNs - monotonicNow());
        m_wake.start(static_cast<int>((remainingNs + 999'999) / 1'000'000));
    }

    void cancelWake() override { m_wake.stop(); }

private:
    QTimer m_wake;
    qint64 m_deadline = 0;
};

} // namespace

QDateTime QtTimeSource::now() const
{
    return QDateTime::currentDateTime();
}

QTimeZone QtTimeSource::zone() const
{
    return QTimeZone::systemTimeZone();
}

Timer* QtTimeSource::createTimer(QObject* parent)
{
    return new PreciseTimer(parent);
}
