// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaveFixtures.h"

#include <QFile>

#include <cmath>
#include <sndfile.h>

namespace WaveFixtures {

bool writeTone(const QString& path, int ms, double hz, int rate, int channels, int format,
               int leadMs)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format ? format : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const long lead = static_cast<long>(rate) * leadMs / 1000;
    const long frames = static_cast<long>(rate) * ms / 1000;
    std::vector<float> samples(static_cast<std::size_t>((lead + frames) * channels), 0.0f);
    for (long f = 0; f < frames; ++f) {
        const float v = 0.5f * static_cast<float>(std::sin(2 * M_PI * hz * f / rate));
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>((lead + f) * channels + c)] = v;
    }
    const bool ok = sf_writef_float(file, samples.data(), lead + frames) == lead + frames;
    sf_close(file);
    return ok;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

std::vector<float> readMono(const QString& path, int* rate)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    std::vector<float> mono(static_cast<std::size_t>(got));
    for (sf_count_t f = 0; f < got; ++f) {
        float sum = 0;
        for (int c = 0; c < info.channels; ++c)
            sum += interleaved[static_cast<std::size_t>(f * info.channels + c)];
        mono[static_cast<std::size_t>(f)] = sum / static_cast<float>(info.channels);
    }
    if (rate)
        *rate = info.samplerate;
    return mono;
}

} // namespace WaveFixtures
