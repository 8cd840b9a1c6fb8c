// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ListeningAudio.h"
#include "PulseConnection.h"
#include "RecordStream.h"

#include <mutex>
#include <string>
#include <vector>

// The microphone at 16 kHz on a record stream of its own, opened again
// after the server comes back and moved to a new default input. Blocks are
// handed on from the server's thread as they arrive; whoever takes them
// must not keep that thread waiting.
class PulseListeningInput : public ListeningInput, private PulseConnection::Client {
public:
    explicit PulseListeningInput(PulseConnection& connection);
    ~PulseListeningInput() override;
    PulseListeningInput(const PulseListeningInput&) = delete;
    PulseListeningInput& operator=(const PulseListeningInput&) = delete;

    void start(Block block) override;
    void stop() override;

private:
    using Lock = PulseConnection::Lock;
    void connectionReady() override;
    void connectionLost() override;
    void defaultDevicesChanged() override;
    void read(const int16_t* samples, long long frames);

    PulseConnection& m_connection;
    // Guarded by the connection's lock.
    Block m_block;
    RecordStream m_input;
    std::vector<float> m_floats;
};
