// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaveFixtures.h"

#include <QFile>

#include <cmath>
#include <sndfile.h>

namespace WaveFixtures {

bool writeTone(const QString& path, int ms, double hz, int rate, int channels, int format,
               int leadMs, double amplitude, int trailMs)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    // A format of 0 means 16-bit PCM WAV.
    info.format = format ? format : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    // Fails when libsndfile cannot open the path or rejects this rate, channel and format mix.
    if (!file)
        return false;
    // Milliseconds become frames by truncation: 10 ms at 44100 Hz is 441 frames.
    const long lead = static_cast<long>(rate) * leadMs / 1000;
    const long frames = static_cast<long>(rate) * ms / 1000;
    const long trail = static_cast<long>(rate) * trailMs / 1000;
    // Interleaved frames times channels, all zero, so the lead and trail stay silent.
    std::vector<float> samples(static_cast<std::size_t>((lead + frames + trail) * channels), 0.0f);
    for (long f = 0; f < frames; ++f) {
        // Phase comes from the frame index, and the same value goes to every channel.
        const float v = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * f / rate));
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>((lead + f) * channels + c)] = v;
    }
    const long total = lead + frames + trail;
    // Succeeds only if every frame was written; the file is closed either way.
    const bool ok = sf_writef_float(file, samples.data(), total) == total;
    sf_close(file);
    return ok;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool writeWaveClaiming(const QString& path, quint32 rate, quint16 channels, quint32 claimedBytes,
                       quint32 actualBytes, qint64 sparseBytes)
{
    QByteArray bytes;
    // WAV stores numbers little-endian, so the lowest byte is appended first.
    const auto u32 = [&bytes](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const auto u16 = [&bytes](quint16 v) {
        bytes.append(static_cast<char>(v & 0xff));
        bytes.append(static_cast<char>(v >> 8));
    };
    bytes.append("RIFF");
    // The RIFF size counts the 36 header bytes after it plus the data, so 1000 claimed bytes give
    // 1036; it saturates at 0xffffffff instead of wrapping.
    u32(claimedBytes > 0xffffffffu - 36 ? 0xffffffffu : claimedBytes + 36);
    bytes.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(channels);
    u32(rate);
    // Byte rate and block align for 16-bit samples: 44100 Hz stereo gives 176400 and 4.
    u32(rate * channels * 2);
    u16(static_cast<quint16>(channels * 2));
    u16(16);
    bytes.append("data");
    u32(claimedBytes);
    // actualBytes / 2 samples, so an odd last byte is dropped; the saw runs from -8192 to 7936 and
    // repeats every 64 samples.
    for (quint32 i = 0; i < actualBytes / 2; ++i) {
        const auto v = static_cast<qint16>((i % 64) * 256 - 8192);
        u16(static_cast<quint16>(v));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    // resize() sets the length without writing the bytes; a sparseBytes of 0 or less leaves the
    // file as written.
    return sparseBytes <= 0 || file.resize(sparseBytes);
}

bool writeTruncatedOgg(const QString& path, int channels, int cutBytes)
{
    // The whole tone is written to a neighbouring file first, then read back and removed.
    const QString whole = path + QStringLiteral(".whole");
    // A 50 ms tone at 8000 Hz.
    if (!writeTone(whole, 50, 440, 8000, channels, SF_FORMAT_OGG | SF_FORMAT_VORBIS))
        return false;
    QFile file(whole);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    file.remove();
    // Writes all but the last cutBytes bytes.
    return writeBytes(path, bytes.left(bytes.size() - cutBytes));
}

bool writeFlacClaiming(const QString& path, quint64 claimedFrames)
{
    // 100 ms at 44100 Hz mono, 4410 real frames.
    if (!writeTone(path, 100, 440, 44100, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // "fLaC", a block header, then STREAMINFO: the total frame count is the
    // low 36 bits of its bytes 10 to 17.
    if (bytes.size() < 26 || !bytes.startsWith("fLaC"))
        return false;
    // Skips 4 bytes of "fLaC" and 4 of block header to STREAMINFO, whose byte 13 holds the count's
    // top 4 bits.
    const int at = 8 + 13;
    // Keeps the high nibble of that byte; claimedFrames 0x123456789 puts 1 here and 23 45 67 89 in
    // the next four bytes.
    bytes[at] = static_cast<char>((bytes[at] & 0xf0) | ((claimedFrames >> 32) & 0x0f));
    for (int i = 0; i < 4; ++i)
        bytes[at + 1 + i] = static_cast<char>((claimedFrames >> (8 * (3 - i))) & 0xff);
    // Writes the same length back from the start, so only the changed bytes differ.
    file.seek(0);
    return file.write(bytes) == bytes.size();
}

std::vector<float> readMono(const QString& path, int* rate)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return {};
    // Sized from the header's frame count; got may be fewer, and the mono result follows got.
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    std::vector<float> mono(static_cast<std::size_t>(got));
    for (sf_count_t f = 0; f < got; ++f) {
        float sum = 0;
        for (int c = 0; c < info.channels; ++c)
            sum += interleaved[static_cast<std::size_t>(f * info.channels + c)];
        // The mono sample is the mean of the channels.
        mono[static_cast<std::size_t>(f)] = sum / static_cast<float>(info.channels);
    }
    // The rate is written only for a readable file.
    if (rate)
        *rate = info.samplerate;
    return mono;
}

bool writeSamples(const QString& path, const std::vector<float>& mono, int rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const sf_count_t frames = static_cast<sf_count_t>(mono.size());
    const bool written = sf_writef_float(file, mono.data(), frames) == frames;
    // Fails if the write was short or if closing reported an error.
    return sf_close(file) == 0 && written;
}

} // namespace WaveFixtures
