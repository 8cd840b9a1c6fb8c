// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QTimeZone>

class QObject;
class Timer;

// The one way the program reads the clock or waits.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual QDateTime now() const = 0;
    // The zone the owner's days and hours are read in: the wall clock's, which
    // may change while the program runs (a move, a journey).
    virtual QTimeZone zone() const = 0;
    virtual Timer* createTimer(QObject* parent) = 0;
};
