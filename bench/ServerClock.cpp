// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerClock.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <unistd.h>

bool ServerClock::start(const std::string& source)
{
    m_source = source;
    m_running = true;
    m_thread = std::thread([this] { run(); });
    // Polls every 10 ms for up to 500 tries, about 5 s, so start returns true only once the thread
    // has stored a first fragment.
    for (int i = 0; i < 500 && !m_ready; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return m_ready;
}

void ServerClock::stop()
{
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
}

void ServerClock::run()
{
    pa_sample_spec spec{PA_SAMPLE_S16LE, Rate, 1};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    // 48000 / 200 = 240 mono samples, which is 5 ms; times 2 bytes per 16-bit sample gives a
    // 480-byte fragment.
    attr.fragsize = Rate / 200 * 2; // 5 ms
    int error = 0;
    pa_simple* pa = pa_simple_new(nullptr, "parlavo-bench", PA_STREAM_RECORD, m_source.c_str(),
                                  "server clock", &spec, nullptr, &attr, &error);
    // If the connection fails, m_ready stays false and start returns false after its wait.
    if (!pa)
        return;
    std::vector<int16_t> buffer(Rate / 200);
    while (m_running) {
        if (pa_simple_read(pa, buffer.data(), buffer.size() * 2, &error) < 0)
            break;
        // Taken straight after the read returns and before the lock, so waiting for the mutex does
        // not shift the arrival time.
        const auto now = Clock::now();
        const pa_usec_t latency = pa_simple_get_latency(pa, &error);
        std::lock_guard lock(m_mutex);
        for (int16_t v : buffer)
            m_samples.push_back(static_cast<float>(v) / 32768.0f);
        // endIndex is one past the fragment's last sample, which is the running sample count.
        m_fragments.push_back(
            {static_cast<long long>(m_samples.size()), now, static_cast<double>(latency)});
        m_ready = true;
    }
    pa_simple_free(pa);
}

std::vector<float> ServerClock::samples() const
{
    std::lock_guard lock(m_mutex);
    return m_samples;
}

std::size_t ServerClock::sampleCount() const
{
    std::lock_guard lock(m_mutex);
    return m_samples.size();
}

ServerClock::Clock::time_point ServerClock::timeOf(long long index) const
{
    std::lock_guard lock(m_mutex);
    // Finds the first fragment with endIndex greater than index, the one holding that sample. With
    // ends 240 and 480, index 300 falls in the second, 180 samples (3.75 ms) before its end.
    const auto it =
        std::lower_bound(m_fragments.begin(), m_fragments.end(), index,
                         [](const Fragment& f, long long i) { return f.endIndex <= i; });
    // For an index not yet recorded, returns the clock's zero time point.
    if (it == m_fragments.end())
        return Clock::time_point{};
    // The fragment's last sample was played one source latency before it
    // arrived; earlier samples before that.
    const double before = static_cast<double>(it->endIndex - index) / Rate + it->latencyUs / 1e6;
    return it->arrived -
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(before));
}
