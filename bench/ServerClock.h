// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Records a sound server's output (a monitor source) in 5 ms fragments and
// notes when each arrived, so a sample's time at the server can be set
// against a click's time on the same clock.
class ServerClock {
public:
    static constexpr int Rate = 48000;
    using Clock = std::chrono::steady_clock;

    bool start(const std::string& source = "nullsink.monitor");
    void stop();

    std::vector<float> samples() const;
    // Samples recorded so far: cheap, unlike a copy of them, so it can sit
    // on a measured path.
    std::size_t sampleCount() const;
    // When the server played sample `index`, on the steady clock.
    Clock::time_point timeOf(long long index) const;

private:
    void run();
    struct Fragment {
        long long endIndex;
        Clock::time_point arrived;
        double latencyUs; // of the source when the fragment arrived
    };
    std::string m_source;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_ready{false};
    mutable std::mutex m_mutex;
    std::vector<float> m_samples;
    std::vector<Fragment> m_fragments;
};
