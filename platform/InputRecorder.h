// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QElapsedTimer>
#include <cstdint>
#include <vector>

class QAudioSource;
class QIODevice;

// Records the default input as 16-bit mono samples at the input's own rate.
// A recording holds exactly as long as it ran: stop() waits briefly for the
// sound still on its way from the server, so that what was said just before
// the stop is not cut off, and nothing after it is kept.
class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Drops an earlier recording and starts a new one; false when there is
    // no input to record from.
    bool start();
    void stop();
    bool isRecording() const { return m_source != nullptr; }
    void clear();

    const std::vector<int16_t>& samples() const { return m_samples; }
    int rate() const { return m_rate; }

private:
    void take();

    QAudioSource* m_source = nullptr;
    QIODevice* m_input = nullptr;
    QElapsedTimer m_running;
    int m_rate = 0;
    int m_channels = 1;
    QAudioFormat::SampleFormat m_format = QAudioFormat::Int16;
    QByteArray m_pending;
    std::vector<int16_t> m_samples;
};
