// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordStream.h"

#include <pulse/pulseaudio.h>

RecordStream::RecordStream(PulseConnection& connection, Options options, Block block, Ready ready)
    : m_connection(connection), m_options(options), m_block(std::move(block)),
      m_ready(std::move(ready))
{
}

RecordStream::~RecordStream()
{
    drop();
}

void RecordStream::open(int rate)
{
    // An open stream is kept as it is, so repeated calls never make a second one.
    if (m_stream)
        return;
    pa_context* context = m_connection.context();
    const std::optional<PulseConnection::Input>& input = m_connection.defaultInput();
    // Without a microphone yet, the connection says when one is there.
    if (!context || !input)
        return;
    // A rate of 0 or less takes the input's own; for example, 0 on a 48000 Hz input opens at
    // 48000.
    const int streamRate = rate > 0 ? rate : input->rate;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<uint32_t>(streamRate), 1};
    // A rate the server cannot take is refused here, with no retry asked for.
    if (!pa_sample_spec_valid(&spec))
        return;
    m_stream = pa_stream_new(context, m_options.name, &spec, nullptr);
    if (!m_stream) {
        m_connection.retryLater();
        return;
    }
    // Kept so that followDefaultInput can tell whether the default input changed.
    m_device = input->name;
    pa_stream_set_state_callback(m_stream, &RecordStream::onState, this);
    pa_stream_set_read_callback(m_stream, &RecordStream::onRead, this);
    pa_buffer_attr attr{};
    // All -1 fields leave the choice to the server; fragsize sets the bytes per read, e.g. 48000
    // Hz and 20 ms give 960 samples, 1920 bytes.
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize =
        static_cast<uint32_t>(streamRate * m_options.fragmentMs / 1000 * sizeof(int16_t));
    if (pa_stream_connect_record(m_stream, m_device.c_str(), &attr, m_options.flags) < 0) {
        // drop() comes first, so the failed stream's callbacks are cleared before it is released.
        drop();
        m_connection.retryLater();
    }
}

void RecordStream::drop()
{
    if (!m_stream)
        return;
    // Cleared before disconnecting, so the stream's own end never reaches onState and asks for a
    // retry.
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

void RecordStream::followDefaultInput(int rate)
{
    if (!m_stream) {
        open(rate);
        return;
    }
    // With no microphone as the default the stream stays where it is; the
    // server moves it if its input goes.
    const std::optional<PulseConnection::Input>& input = m_connection.defaultInput();
    if (!input || input->name == m_device)
        return;
    // Only a ready stream has a server index to move by.
    if (pa_stream_get_state(m_stream) != PA_STREAM_READY) {
        drop();
        open(rate);
        return;
    }
    // Set before the move finishes; its outcome is not awaited.
    m_device = input->name;
    if (pa_operation* moving = pa_context_move_source_output_by_name(
            pa_stream_get_context(m_stream), pa_stream_get_index(m_stream), m_device.c_str(),
            nullptr, nullptr))
        pa_operation_unref(moving);
}

void RecordStream::onState(pa_stream* s, void* self)
{
    auto* stream = static_cast<RecordStream*>(self);
    switch (pa_stream_get_state(s)) {
    case PA_STREAM_READY:
        // The rate the server granted, which can differ from the one asked for.
        if (stream->m_ready)
            stream->m_ready(static_cast<int>(pa_stream_get_sample_spec(s)->rate));
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        // Its input went, or the server refused it: open one again in a while.
        stream->drop();
        stream->m_connection.retryLater();
        break;
    default:
        break;
    }
}

void RecordStream::onRead(pa_stream*, size_t, void* self)
{
    static_cast<RecordStream*>(self)->read();
}

void RecordStream::read()
{
    // Rechecked on every pass because the block callback may drop the stream.
    while (m_stream && pa_stream_readable_size(m_stream) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(m_stream, &data, &bytes) < 0 || bytes == 0)
            return;
        // One sample per frame, so bytes divided by two; a hole gives null data with a nonzero
        // size.
        m_block(static_cast<const int16_t*>(data), static_cast<qint64>(bytes / sizeof(int16_t)));
        // Skipped when the callback dropped the stream, which is already released.
        if (m_stream)
            pa_stream_drop(m_stream);
    }
}
