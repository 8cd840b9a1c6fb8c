// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PulseConnection.h"
#include "RecordStream.h"

#include <QtGlobal>
#include <cstdint>
#include <vector>

// The default input, heard through one record stream on the program's
// connection and handed to every part that listens to it: the level meter
// and a recording share it. Two record streams of one input in one client
// are not served alike: PipeWire's PulseAudio server holds the second one's
// sound back for seconds at a time, which cut the end off a take.
//
// The stream is open while anybody listens, opened again on the server that
// takes the place of one that went away, and follows a new default input.
// Every call, and every listener's call, runs with the connection's lock
// held.
class InputTap : private PulseConnection::Client {
public:
    class Listener {
    public:
        // The stream is ready at this rate; what follows does not follow on
        // from anything heard before.
        virtual void inputOpened(int rate) = 0;
        // A block read; `samples` is null for a hole in the input (silence).
        virtual void inputHeard(const int16_t* samples, qint64 frames) = 0;

    protected:
        ~Listener() = default;
    };

    explicit InputTap(PulseConnection& connection);
    ~InputTap();
    InputTap(const InputTap&) = delete;
    InputTap& operator=(const InputTap&) = delete;

    // A listener added to a ready stream hears inputOpened() at once.
    void add(Listener& listener);
    void remove(Listener& listener);
    // While a rate is held (a take's), the stream keeps it, also when it
    // moves to another input or is opened again: the server converts. With
    // none held it runs at the input's own rate, so that full scale is
    // exactly what clips there.
    void holdRate(int rate);
    // For the timing of the block being handed over; null when not open.
    pa_stream* stream() const { return m_input.stream(); }

private:
    void connectionReady() override;
    void connectionLost() override;
    void defaultDevicesChanged() override;
    void open();
    void opened(int rate);
    void heard(const int16_t* samples, qint64 frames);

    PulseConnection& m_connection;
    RecordStream m_input;
    std::vector<Listener*> m_listeners;
    int m_heldRate = 0;
    // Of the open stream, once it is ready.
    int m_rate = 0;
};
