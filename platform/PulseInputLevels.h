// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InputLevels.h"
#include "PulseConnection.h"
#include "RecordStream.h"

#include <mutex>
#include <string>

// The default input's level from a record stream of its own on the
// program's connection, beside any recording. The stream's callback only
// sums what it reads; the window takes the sums under a lock of their own,
// never the connection's.
class PulseInputLevels : public InputLevels, private PulseConnection::Client {
public:
    explicit PulseInputLevels(PulseConnection& connection);
    ~PulseInputLevels() override;
    PulseInputLevels(const PulseInputLevels&) = delete;
    PulseInputLevels& operator=(const PulseInputLevels&) = delete;

    void start() override;
    void stop() override;
    LevelBlock take() override;

private:
    using Lock = PulseConnection::Lock;
    void connectionReady() override;
    void connectionLost() override;
    void defaultDevicesChanged() override;
    void openStream();
    void dropStream();
    void read(const int16_t* samples, long long frames);

    PulseConnection& m_connection;
    // Guarded by the connection's lock.
    bool m_wanted = false;
    RecordStream m_input;
    std::string m_device;
    // Guarded by m_sumsLock.
    std::mutex m_sumsLock;
    float m_peak = 0;
    double m_sumSquares = 0;
    long long m_frames = 0;
    bool m_clipped = false;
};
