// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TimeSource.h"

// Wall clock and precise timers of the running program.
class QtTimeSource : public TimeSource {
public:
    QDateTime now() const override;
    QTimeZone zone() const override;
    Timer* createTimer(QObject* parent) override;
};
