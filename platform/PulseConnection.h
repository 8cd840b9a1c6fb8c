// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <optional>
#include <string>
#include <vector>

struct pa_context;
struct pa_server_info;
struct pa_source_info;
struct pa_threaded_mainloop;
struct pa_time_event;

// The program's one connection to the sound server, kept by libpulse's own
// thread ("sound-server"), which the output stream and the recordings share.
//
// Construction returns at once: the connection is made in the background and
// made again whenever the server goes away, so a server restarted or replaced
// is found again. Nothing a caller does waits for the server: a frozen one
// (it keeps the connection and never answers) delays sound, never a window.
//
// Streams belong to the connection's clients. A client is called on the
// connection's thread, with the lock held, when it may open its streams, when
// they went with the server, and when the server's default output or input
// changed, so that its streams follow the user's choice.
class PulseConnection {
public:
    // Guards the connection and its clients' state; taken unless the caller
    // is the connection's own thread (libpulse calls back with it held).
    class Lock {
    public:
        explicit Lock(pa_threaded_mainloop* loop);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_loop;
    };

    class Client {
    public:
        // The connection is ready: open the streams wanted now. Called again
        // after a retry.
        virtual void connectionReady() = 0;
        // The server went away, and with it the client's streams.
        virtual void connectionLost() = 0;
        // The server's default output or input changed.
        virtual void defaultDevicesChanged() = 0;

    protected:
        ~Client() = default;
    };

    // An input that hears the room: a monitor of an output is none.
    struct Input {
        std::string name;
        int rate = 0;
    };

    PulseConnection();
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    pa_threaded_mainloop* loop() const { return m_loop; }
    // False when libpulse could not start the connection's thread.
    bool isRunning() const { return m_running; }
    void addClient(Client& client);
    void removeClient(Client& client);
    // Returns once everything handed to the connection's thread before the
    // call has run: a client that queued work for it calls this as it goes.
    // Not with the lock held.
    void drain();

    // The rest with the lock held.

    // A client wants its streams now: true when the connection is ready for
    // them; otherwise it is made at once, or at the retry already due, and
    // connectionReady() follows.
    bool request();
    // A stream failed: the clients are called again in a while.
    void retryLater();
    // The connection, while it is ready.
    pa_context* context() const;
    const std::string& defaultOutput() const { return m_defaultOutput; }
    const std::optional<Input>& defaultInput() const { return m_defaultInput; }

private:
    static void onContextState(pa_context* c, void* self);
    static void onServerInfo(pa_context* c, const pa_server_info* info, void* self);
    static void onSourceInfo(pa_context* c, const pa_source_info* info, int eol, void* self);

    void connect();
    void dropContext();
    void retryIn(int ms);
    void askDefaults();
    void setDefaults(std::string output, std::optional<Input> input);
    template <typename Call> void tellClients(Call call);

    pa_threaded_mainloop* m_loop = nullptr;
    bool m_running = false;
    // Everything below is guarded by the lock.
    pa_context* m_context = nullptr;
    pa_time_event* m_retry = nullptr;
    bool m_closing = false;
    std::vector<Client*> m_clients;
    std::string m_defaultOutput;
    std::optional<Input> m_defaultInput;
    // The default source being asked about.
    std::string m_askedSource;
};
