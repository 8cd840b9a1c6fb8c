// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <sched.h>
#include <utility>

namespace {
constexpr int RetryMs = 1000;
constexpr int FirstConnectMs = 1500;

void unrefOperation(pa_operation* operation)
{
    if (operation)
        pa_operation_unref(operation);
}
} // namespace

PulseConnection::Lock::Lock(pa_threaded_mainloop* loop)
    : m_loop(pa_threaded_mainloop_in_thread(loop) ? nullptr : loop)
{
    if (m_loop)
        pa_threaded_mainloop_lock(m_loop);
}

PulseConnection::Lock::~Lock()
{
    if (m_loop)
        pa_threaded_mainloop_unlock(m_loop);
}

PulseConnection::PulseConnection()
{
    m_loop = pa_threaded_mainloop_new();
    pa_threaded_mainloop_set_name(m_loop, "sound-server");
    if (pa_threaded_mainloop_start(m_loop) < 0)
        return;
    m_running = true;
    Lock lock(m_loop);
    // Real-time scheduling where the system grants it; refused quietly elsewhere.
    pa_mainloop_api_once(
        pa_threaded_mainloop_get_api(m_loop),
        [](pa_mainloop_api*, void*) {
            sched_param param{};
            param.sched_priority = 5;
            sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param);
        },
        nullptr);
    // Nothing here waits for the server, nor reads its client settings: a
    // frozen one only delays sound, and the program's windows come first.
    // A client that wants sound sooner connects at once.
    retryIn(FirstConnectMs);
}

PulseConnection::~PulseConnection()
{
    {
        Lock lock(m_loop);
        m_closing = true;
        m_clients.clear();
        dropContext();
        if (m_retry) {
            pa_threaded_mainloop_get_api(m_loop)->time_free(m_retry);
            m_retry = nullptr;
        }
    }
    // The thread ends here, before anything else of the program goes.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

void PulseConnection::addClient(Client& client)
{
    Lock lock(m_loop);
    m_clients.push_back(&client);
}

void PulseConnection::removeClient(Client& client)
{
    Lock lock(m_loop);
    std::erase(m_clients, &client);
}

void PulseConnection::drain()
{
    if (!m_running || pa_threaded_mainloop_in_thread(m_loop))
        return;
    struct Done {
        pa_threaded_mainloop* loop;
        bool done = false;
    } done{m_loop};
    pa_threaded_mainloop_lock(m_loop);
    // Work queued for the thread runs in the loop's turn after it was
    // queued, all of it before the lock is given back: this runs in that
    // turn or a later one.
    pa_mainloop_api_once(
        pa_threaded_mainloop_get_api(m_loop),
        [](pa_mainloop_api*, void* d) {
            auto* done = static_cast<Done*>(d);
            done->done = true;
            pa_threaded_mainloop_signal(done->loop, 0);
        },
        &done);
    while (!done.done)
        pa_threaded_mainloop_wait(m_loop);
    pa_threaded_mainloop_unlock(m_loop);
}

template <typename Call> void PulseConnection::tellClients(Call call)
{
    // A copy: nothing a client does may change whom the rest are told.
    for (Client* client : std::vector<Client*>(m_clients))
        call(*client);
}

void PulseConnection::connect()
{
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Parlavo");
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
    m_context = pa_context_new_with_proplist(api, "Parlavo", props);
    pa_proplist_free(props);
    if (!m_context) {
        retryIn(RetryMs);
        return;
    }
    pa_context* context = m_context;
    pa_context_set_state_callback(context, &PulseConnection::onContextState, this);
    // With no server to be found the failure may already have been handled
    // by the state callback, which let the context go.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 &&
        m_context == context) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_unref(context);
        m_context = nullptr;
        retryIn(RetryMs);
    }
}

void PulseConnection::dropContext()
{
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    // Questions still open are dropped with it, unanswered.
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
    m_defaultOutput.clear();
    m_defaultInput.reset();
    m_askedSource.clear();
}

void PulseConnection::retryIn(int ms)
{
    if (m_closing || m_retry)
        return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, static_cast<pa_usec_t>(ms) * 1000);
    m_retry = api->time_new(
        api, &when,
        [](pa_mainloop_api* a, pa_time_event* e, const timeval*, void* self) {
            auto* connection = static_cast<PulseConnection*>(self);
            a->time_free(e);
            connection->m_retry = nullptr;
            if (connection->m_closing)
                return;
            if (!connection->m_context)
                connection->connect();
            else if (connection->context())
                connection->tellClients([](Client& client) { client.connectionReady(); });
        },
        this);
}

void PulseConnection::retryLater()
{
    retryIn(RetryMs);
}

bool PulseConnection::request()
{
    if (m_closing)
        return false;
    if (!m_context) {
        // Wanted now: no waiting for the next attempt. Connecting is left to
        // the connection's thread all the same, as a server named by its
        // host may take a name lookup.
        if (m_retry) {
            pa_threaded_mainloop_get_api(m_loop)->time_free(m_retry);
            m_retry = nullptr;
        }
        retryIn(0);
        return false;
    }
    return !m_retry && context();
}

pa_context* PulseConnection::context() const
{
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY ? m_context : nullptr;
}

void PulseConnection::onContextState(pa_context* c, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
        pa_context_set_subscribe_callback(
            c,
            [](pa_context*, pa_subscription_event_type_t type, uint32_t, void* me) {
                if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER)
                    static_cast<PulseConnection*>(me)->askDefaults();
            },
            connection);
        unrefOperation(pa_context_subscribe(c, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr));
        connection->askDefaults();
        connection->tellClients([](Client& client) { client.connectionReady(); });
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // The server went away (or never answered): start again with a new
        // connection, which finds the server that took its place.
        connection->tellClients([](Client& client) { client.connectionLost(); });
        connection->dropContext();
        connection->retryIn(RetryMs);
        break;
    default:
        break;
    }
}

// The default output or input may have changed: ask which they are now.
void PulseConnection::askDefaults()
{
    if (m_context)
        unrefOperation(pa_context_get_server_info(m_context, &PulseConnection::onServerInfo, this));
}

void PulseConnection::onServerInfo(pa_context* c, const pa_server_info* info, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    if (!info)
        return;
    std::string output = info->default_sink_name ? info->default_sink_name : "";
    connection->m_askedSource = info->default_source_name ? info->default_source_name : "";
    if (connection->m_askedSource.empty()) {
        connection->setDefaults(std::move(output), std::nullopt);
        return;
    }
    // The output is known now; the input follows with what the server says of it.
    connection->setDefaults(std::move(output), connection->m_defaultInput);
    unrefOperation(pa_context_get_source_info_by_name(c, connection->m_askedSource.c_str(),
                                                      &PulseConnection::onSourceInfo, self));
}

void PulseConnection::onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    if (eol > 0)
        return;
    if (info && (!info->name || connection->m_askedSource != info->name))
        return; // about a default already replaced
    // A source that went away meanwhile, or one that only repeats an output,
    // is no microphone.
    std::optional<Input> input;
    if (info && info->monitor_of_sink == PA_INVALID_INDEX)
        input = Input{info->name, static_cast<int>(info->sample_spec.rate)};
    connection->setDefaults(connection->m_defaultOutput, std::move(input));
}

void PulseConnection::setDefaults(std::string output, std::optional<Input> input)
{
    const bool sameInput =
        input.has_value() == m_defaultInput.has_value() &&
        (!input || (input->name == m_defaultInput->name && input->rate == m_defaultInput->rate));
    if (output == m_defaultOutput && sameInput)
        return;
    m_defaultOutput = std::move(output);
    m_defaultInput = std::move(input);
    tellClients([](Client& client) { client.defaultDevicesChanged(); });
}
