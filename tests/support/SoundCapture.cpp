// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundCapture.h"

#include <cmath>
#include <cstring>

bool SoundCapture::start(const QString& source)
{
    // Clears any earlier capture, including a partial frame left over in m_pending.
    m_samples.clear();
    m_pending.clear();
    // parec records the source as raw signed 16-bit little-endian stereo at 48 kHz, which is what
    // samples() decodes.
    m_reader.start(QStringLiteral("parec"),
                   {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                    QStringLiteral("--rate=48000"), QStringLiteral("--channels=2"),
                    QStringLiteral("--latency-msec=5"), QStringLiteral("-d"), source});
    if (!m_reader.waitForStarted(5000))
        return false;
    // Wait until the stream delivers, so nothing played after start() is missed.
    QElapsedTimer waited;
    waited.start();
    // Each pass calls samples() to decode what arrived; the loop ends at the first data or after 5
    // s, and start() fails if none came.
    while (samples().empty() && waited.elapsed() < 5000)
        m_reader.waitForReadyRead(100);
    return !m_samples.empty();
}

const std::vector<float>& SoundCapture::samples()
{
    // Both channels, mixed here: servers mix a stereo monitor down to one
    // channel differently (PipeWire's is 3 dB louder than PulseAudio's).
    m_pending += m_reader.readAllStandardOutput();
    // Four bytes per stereo frame; 10 pending bytes give 2 frames, and the last 2 bytes wait for
    // the next call.
    const qsizetype count = m_pending.size() / 4;
    const std::size_t old = m_samples.size();
    m_samples.resize(old + static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        int16_t lr[2];
        std::memcpy(lr, m_pending.constData() + 4 * i, 4);
        // The sum over 65536 is the channel average scaled to about ±1: both channels at 32767
        // give about 0.99997.
        m_samples[old + static_cast<std::size_t>(i)] =
            (static_cast<float>(lr[0]) + static_cast<float>(lr[1])) / 65536.0f;
    }
    m_pending.remove(0, count * 4);
    return m_samples;
}

std::vector<float> SoundCapture::stop()
{
    // Reads what is still buffered before the process is ended.
    samples();
    m_reader.terminate();
    m_reader.waitForFinished(2000);
    // Moves the samples out; a later start() clears what is left.
    return std::move(m_samples);
}

std::vector<qint64> SoundCapture::onsets(const std::vector<float>& samples, float threshold,
                                         int quietMs)
{
    std::vector<qint64> found;
    const qint64 quietFrames = static_cast<qint64>(Rate) * quietMs / 1000;
    // The quiet count starts full, so a sound at frame 0 counts as an onset.
    qint64 quiet = quietFrames;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) >= threshold) {
            // With 50 ms (2400 frames), loud frames at 100 and 1101 give only one onset, since
            // 1000 quiet frames is not enough.
            if (quiet >= quietFrames)
                found.push_back(static_cast<qint64>(i));
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return found;
}

float SoundCapture::peak(const std::vector<float>& samples, qint64 from, qint64 to)
{
    float peak = 0;
    // The range is clamped to [max(0, from), min(to, size)); an empty range gives 0.
    for (qint64 i = std::max<qint64>(0, from);
         i < std::min<qint64>(to, static_cast<qint64>(samples.size())); ++i)
        peak = std::max(peak, std::fabs(samples[static_cast<std::size_t>(i)]));
    return peak;
}

bool SoundCapture::playIntoMicrophone(const QString& path)
{
    // Blocks until paplay exits; true only for exit code 0; the sink is the one named micsink.
    return QProcess::execute(QStringLiteral("paplay"),
                             {QStringLiteral("-d"), QStringLiteral("micsink"), path}) == 0;
}
