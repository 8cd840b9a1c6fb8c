// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InputLevels.h"
#include "InputTap.h"
#include "PulseConnection.h"

#include <mutex>

// The default input's level from the program's one stream of it, the one a
// recording hears too. The stream's callback only sums what it reads; the
// window takes the sums under a lock of their own, never the connection's.
class PulseInputLevels : public InputLevels, private InputTap::Listener {
public:
    PulseInputLevels(PulseConnection& connection, InputTap& input);
    ~PulseInputLevels() override;
    PulseInputLevels(const PulseInputLevels&) = delete;
    PulseInputLevels& operator=(const PulseInputLevels&) = delete;

    void start() override;
    void stop() override;
    LevelBlock take() override;

private:
    using Lock = PulseConnection::Lock;
    void inputOpened(int) override {}
    void inputHeard(const int16_t* samples, qint64 frames) override;

    PulseConnection& m_connection;
    InputTap& m_input;
    // Guarded by m_sumsLock.
    std::mutex m_sumsLock;
    float m_peak = 0;
    double m_sumSquares = 0;
    long long m_frames = 0;
    bool m_clipped = false;
};
