// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InputLevels.h"

#include <QString>

// Whether a take came out usable, from the input's level while it ran: a
// take that clipped or stayed very quiet is worth recording again.
class TakeReport {
public:
    static constexpr double QuietBelowDb = -30.0;

    void begin();
    void feed(const LevelBlock& block);
    // The warning for the take just ended; empty when it is fine or none ran.
    QString end();
    bool isRunning() const { return m_running; }

private:
    bool m_running = false;
    bool m_clipped = false;
    bool m_heard = false;
    float m_peak = 0;
};
