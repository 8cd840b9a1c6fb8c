// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TimeSource.h"
#include "Timer.h"

#include <QList>
#include <QPointer>
#include <chrono>

class FakeTimer;

// Virtual time: advance() jumps from deadline to deadline and fires each due
// timer in order, so a day of ticks runs in milliseconds, deterministically.
class FakeTimeSource : public TimeSource {
public:
    explicit FakeTimeSource(QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(9, 0)));

    QDateTime now() const override;
    // The system's unless set.
    QTimeZone zone() const override { return m_zone; }
    void setZone(const QTimeZone& zone) { m_zone = zone; }
    Timer* createTimer(QObject* parent) override;

    // advance() is declared here without its body; each FakeTimer reads m_now and records its
    // armed wake, which is what advance() has to compare against.
    void advance(std::chrono::milliseconds duration);
    // m_now counts virtual nanoseconds since the start time; elapsedMs() truncates, so 1,999,999
    // ns reads as 1 ms.
    std::chrono::nanoseconds elapsed() const { return std::chrono::nanoseconds(m_now); }
    qint64 elapsedMs() const { return m_now / 1'000'000; }

private:
    // Friendship lets FakeTimer read m_now directly, so every timer made by one source shares its
    // single virtual clock.
    friend class FakeTimer;
    QDateTime m_start;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    qint64 m_now = 0;
    // QPointer entries become null when a timer is deleted, for instance with its parent, instead
    // of dangling.
    QList<QPointer<FakeTimer>> m_timers;
};

class FakeTimer : public Timer {
    Q_OBJECT
public:
    FakeTimer(FakeTimeSource& source, QObject* parent) : Timer(parent), m_source(source) {}

    bool hasWake() const { return m_wakeArmed; }
    qint64 wake() const { return m_wake; }
    // Disarming before fire() means a wake armed again while the timer fires is kept rather than
    // cleared.
    void fireNow()
    {
        m_wakeArmed = false;
        fire();
    }

protected:
    qint64 monotonicNow() const override { return m_source.m_now; }
    // Only records the deadline in virtual nanoseconds; nothing fires until advance() or
    // fireNow().
    void wakeAt(qint64 deadlineNs) override
    {
        m_wake = deadlineNs;
        m_wakeArmed = true;
    }
    void cancelWake() override { m_wakeArmed = false; }

private:
    FakeTimeSource& m_source;
    qint64 m_wake = 0;
    bool m_wakeArmed = false;
};
