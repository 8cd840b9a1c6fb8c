// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

class QObject;
class Timer;

// The one way the program reads the clock or waits.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual QDateTime now() const = 0;
    virtual Timer* createTimer(QObject* parent) = 0;
};
