// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InputTap.h"
#include "PulseConnection.h"

#include <QtGlobal>
#include <cstdint>
#include <vector>

// Records the default input as 16-bit mono samples at the input's own rate,
// from the program's one stream of it.
//
// Nothing here waits for the server: start() returns at once, and the input
// is opened on the connection's thread when the server answers, opened again
// on the server that takes the place of one that went away, and moved to a
// new default input. A recording keeps the time of its take: a stretch in
// which no input was heard (a server away) is silence, so that what follows
// stays where it was said, and what the input heard before Record is not
// part of it. stop() waits briefly for the sound still on its
// way from the server, so that what was said just before the stop is not cut
// off, and keeps exactly as long as the take ran.
class InputRecorder : private InputTap::Listener {
public:
    InputRecorder(PulseConnection& connection, InputTap& input);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Drops an earlier recording and starts a new one, whether or not a
    // server answers yet; false only when libpulse cannot run at all.
    bool start();
    void stop();
    bool isRecording() const { return m_recording; }
    void clear();

    // Once stopped: what was recorded, at the input's rate. Rate 0 and no
    // samples when no input was opened during the whole take (no server, no
    // microphone, or a server that never answered): a take on no input is no
    // recording.
    const std::vector<int16_t>& samples() const { return m_samples; }
    int rate() const { return m_rate; }

private:
    using Lock = PulseConnection::Lock;
    void inputOpened(int rate) override;
    void inputHeard(const int16_t* samples, qint64 frames) override;
    // Frames of the take from its start to `ns` on MonotonicClock.
    qint64 framesAt(qint64 ns) const;

    PulseConnection& m_connection;
    InputTap& m_input;
    // Written with the connection's lock held; read by the recorder's own
    // thread at any time, by the connection's thread with the lock.
    bool m_recording = false;
    // Everything below is guarded by the connection's lock.
    // The stream has delivered: its sound follows on from the take so far.
    bool m_delivering = false;
    // Of what the input delivers next, heard before the take started.
    qint64 m_framesBeforeTake = 0;
    qint64 m_startNs = 0;
    // Known once the server opened an input for the take.
    int m_rate = 0;
    std::vector<int16_t> m_samples;
};
