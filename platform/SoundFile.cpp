// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <samplerate.h>
#include <sndfile.h>

#include <cstdio>
#include <sys/stat.h>

namespace SoundFile {

namespace {

std::vector<float> toStereo(const std::vector<float>& interleaved, int channels)
{
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    std::vector<float> stereo(frames * 2);
    for (std::size_t f = 0; f < frames; ++f) {
        const float* in = &interleaved[f * static_cast<std::size_t>(channels)];
        if (channels == 1) {
            stereo[2 * f] = stereo[2 * f + 1] = in[0];
        } else if (channels == 2) {
            stereo[2 * f] = in[0];
            stereo[2 * f + 1] = in[1];
        } else {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += in[c];
            stereo[2 * f] = stereo[2 * f + 1] = sum / static_cast<float>(channels);
        }
    }
    return stereo;
}

std::shared_ptr<const Clip> resampledClip(std::vector<float> stereo, int rate)
{
    auto clip = std::make_shared<Clip>();
    if (stereo.empty())
        return clip;
    if (rate == MixerRate) {
        clip->samples = std::move(stereo);
        return clip;
    }
    const double ratio = static_cast<double>(MixerRate) / rate;
    const long inFrames = static_cast<long>(stereo.size() / 2);
    const long outFrames = static_cast<long>(inFrames * ratio) + 1;
    clip->samples.resize(static_cast<std::size_t>(outFrames) * 2);
    SRC_DATA data{};
    data.data_in = stereo.data();
    data.input_frames = inFrames;
    data.data_out = clip->samples.data();
    data.output_frames = outFrames;
    data.src_ratio = ratio;
    if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 2) != 0) {
        clip->samples.clear();
        return clip;
    }
    clip->samples.resize(static_cast<std::size_t>(data.output_frames_gen) * 2);
    return clip;
}

} // namespace

DecodedSound decode(const QString& path)
{
    DecodedSound result{std::make_shared<Clip>(), 0};
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return result;
    std::vector<float> interleaved;
    if (info.channels > 0 && info.samplerate > 0 && info.frames > 0) {
        // A truncated file claims more frames than it has: keep what is there.
        const sf_count_t claimed = std::min<sf_count_t>(info.frames, sf_count_t(1) << 28);
        interleaved.resize(static_cast<std::size_t>(claimed * info.channels));
        const sf_count_t got = sf_readf_float(file, interleaved.data(), claimed);
        interleaved.resize(static_cast<std::size_t>(std::max<sf_count_t>(0, got) * info.channels));
    }
    sf_close(file);
    if (interleaved.empty())
        return result;
    const qint64 frames = static_cast<qint64>(interleaved.size()) / info.channels;
    result.lengthMs = (frames * 1000 + info.samplerate / 2) / info.samplerate;
    result.clip = resampledClip(toStereo(interleaved, info.channels), info.samplerate);
    return result;
}

std::shared_ptr<const Clip> clipFromPcm16(const std::vector<int16_t>& mono, int rate)
{
    std::vector<float> stereo(mono.size() * 2);
    for (std::size_t i = 0; i < mono.size(); ++i)
        stereo[2 * i] = stereo[2 * i + 1] = static_cast<float>(mono[i]) / 32768.0f;
    return resampledClip(std::move(stereo), rate);
}

bool writePcm16Mono(const QString& path, const std::vector<int16_t>& mono, int rate)
{
    const QFileInfo target(path);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.recording-XXXXXX.wav"));
    temp.setAutoRemove(true);
    if (!temp.open())
        return false;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open_fd(temp.handle(), SFM_WRITE, &info, SF_FALSE);
    if (!file)
        return false;
    const auto count = static_cast<sf_count_t>(mono.size());
    const bool written = sf_write_short(file, mono.data(), count) == count;
    sf_write_sync(file);
    sf_close(file);
    if (!written || !temp.flush())
        return false;
    // A new phrase file gets the permissions any new file of the user gets,
    // not the private ones of a temporary file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(temp.handle(), 0666 & ~mask);
    // rename(2) replaces the target in one step; QFile::rename would refuse.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return false;
    temp.setAutoRemove(false);
    return true;
}

} // namespace SoundFile
