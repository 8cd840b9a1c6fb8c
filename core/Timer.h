// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <chrono>

// A timer that is switched on and off and whose interval may be re-set while
// it runs. Interval 0 never fires.
//
// Ticks keep to a grid of deadlines: each deadline is the previous one plus
// the interval, so ticks do not add up their lateness. An interval re-set
// from inside the timer's own tick counts from that tick's deadline; switching
// on, or re-setting the interval at any other moment, counts from now.
class Timer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void setInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds interval() const { return m_interval; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Switches on counting from the deadline of the tick `other` is
    // delivering (from now when it is not ticking), so that a chain of timers
    // handing over to each other keeps one grid instead of adding up the
    // lateness of every hand-over. Both must come from the same time source.
    void enableAfter(const Timer& other);

    // Nanoseconds on the time source's monotonic clock; meaningful while armed.
    qint64 nextDeadline() const { return m_next; }
    // Inside a tick: the deadline that tick belongs to.
    qint64 tickDeadline() const { return m_current; }
    bool isArmed() const { return m_enabled && m_interval.count() > 0; }

signals:
    void tick();

protected:
    virtual qint64 monotonicNow() const = 0;
    // Wake fire() at the deadline; a later call replaces an earlier one.
    virtual void wakeAt(qint64 deadlineNs) = 0;
    virtual void cancelWake() = 0;
    // Called by the back end when the armed deadline has come.
    void fire();

private:
    void rearmFrom(qint64 origin);

    std::chrono::milliseconds m_interval{0};
    bool m_enabled = false;
    bool m_inTick = false;
    qint64 m_current = 0; // deadline of the tick being delivered
    qint64 m_next = 0;
};
