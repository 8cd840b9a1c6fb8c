// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PulseConnection.h"

#include <pulse/def.h>

#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <string>

struct pa_stream;

// One record stream of 16-bit mono samples from the server's default input,
// on the program's connection: opened, handed over block by block, moved to
// a new default input, and given up (the connection tries again in a while)
// when the server refuses or loses it. Every call, and every callback, runs
// with the connection's lock held.
class RecordStream {
public:
    struct Options {
        const char* name;
        int fragmentMs;
        pa_stream_flags_t flags;
    };
    // A block read; `samples` is null for a hole in the input (silence).
    using Block = std::function<void(const int16_t* samples, qint64 frames)>;
    // The server opened an input at this rate.
    using Ready = std::function<void(int rate)>;

    RecordStream(PulseConnection& connection, Options options, Block block, Ready ready = {});
    ~RecordStream();
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;

    // On the default input at `rate` (0: the input's own). Does nothing when
    // a stream is open or the connection has no context or no input yet.
    void open(int rate = 0);
    void drop();
    bool isOpen() const { return m_stream != nullptr; }
    pa_stream* stream() const { return m_stream; }
    // The input the stream was opened on or last moved to.
    const std::string& device() const { return m_device; }

    // After the default input changed: a ready stream moves to it, keeping
    // its rate; one not ready yet is opened again on it.
    void followDefaultInput(int rate = 0);

private:
    static void onState(pa_stream* s, void* self);
    static void onRead(pa_stream* s, size_t bytes, void* self);
    void read();

    PulseConnection& m_connection;
    Options m_options;
    Block m_block;
    Ready m_ready;
    pa_stream* m_stream = nullptr;
    std::string m_device;
};
