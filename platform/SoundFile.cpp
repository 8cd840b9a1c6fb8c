// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <samplerate.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <sys/stat.h>

namespace SoundFile {

namespace {

constexpr qint64 ChunkSamples = 16384;
constexpr long OutFrames = 8192;

double ratioFor(int rate)
{
    return static_cast<double>(MixerRate) / rate;
}

bool isRegularFile(const QByteArray& path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A float file may hold NaN or infinities; they are silence, and must not
// reach the resampler, which would spread them over their neighbours.
float audible(float sample)
{
    return std::isfinite(sample) ? sample : 0.0f;
}

// Mixes any channel count down to stereo: mono on both sides, more than two
// channels averaged.
void toStereo(const float* in, qint64 frames, int channels, float* out)
{
    for (qint64 f = 0; f < frames; ++f) {
        const float* s = in + f * channels;
        if (channels == 1) {
            out[2 * f] = out[2 * f + 1] = audible(s[0]);
        } else if (channels == 2) {
            out[2 * f] = audible(s[0]);
            out[2 * f + 1] = audible(s[1]);
        } else {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += audible(s[c]);
            out[2 * f] = out[2 * f + 1] = sum / static_cast<float>(channels);
        }
    }
}

// Stereo at a file's rate into a clip at the mixer's, step by step.
class Resampler {
public:
    explicit Resampler(int rate) : m_ratio(ratioFor(rate)), m_out(OutFrames * 2)
    {
        if (rate != MixerRate) {
            int error = 0;
            m_state = src_new(SRC_SINC_MEDIUM_QUALITY, 2, &error);
        }
    }
    ~Resampler()
    {
        if (m_state)
            src_delete(m_state);
    }
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // False once the clip will take no more.
    bool feed(Clip& clip, const float* stereo, qint64 frames, bool last)
    {
        if (m_ratio == 1.0)
            return clip.append(stereo, frames) == frames;
        if (!m_state)
            return false;
        SRC_DATA data{};
        data.data_in = stereo;
        data.input_frames = static_cast<long>(frames);
        data.src_ratio = m_ratio;
        data.end_of_input = last ? 1 : 0;
        for (;;) {
            data.data_out = m_out.data();
            data.output_frames = OutFrames;
            if (src_process(m_state, &data) != 0)
                return false;
            if (clip.append(m_out.data(), data.output_frames_gen) < data.output_frames_gen)
                return false;
            data.data_in += data.input_frames_used * 2;
            data.input_frames -= data.input_frames_used;
            if (data.input_frames == 0 && (data.output_frames_gen == 0 || !last))
                return true;
        }
    }

private:
    double m_ratio;
    SRC_STATE* m_state = nullptr;
    std::vector<float> m_out;
};

} // namespace

void Decoder::SndFileCloser::operator()(void* file) const
{
    sf_close(static_cast<SNDFILE*>(file));
}

std::unique_ptr<Decoder> Decoder::open(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (path.isEmpty() || !isRegularFile(name))
        return nullptr;
    SF_INFO info{};
    // A malformed Ogg file leaks a few kilobytes inside libvorbis here, an
    // upstream fault: one open per file a user picks, so it is left as is.
    std::unique_ptr<void, SndFileCloser> file(sf_open(name.constData(), SFM_READ, &info));
    if (!file)
        return nullptr;
    // Checked before anything is sized by them. A length libsndfile cannot
    // tell comes back as the largest count, which is refused with the rest.
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames <= 0 ||
        !src_is_valid_ratio(ratioFor(info.samplerate)) ||
        info.frames / info.samplerate >= Clip::LongestMs / 1000 + 1 ||
        info.frames * 1000 / info.samplerate > Clip::LongestMs)
        return nullptr;
    std::unique_ptr<Decoder> decoder(new Decoder);
    decoder->m_file = std::move(file);
    decoder->m_rate = info.samplerate;
    decoder->m_channels = info.channels;
    decoder->m_frames = info.frames;
    return decoder;
}

Decoder::~Decoder() = default;

qint64 Decoder::lengthMs() const
{
    return (m_frames * 1000 + m_rate / 2) / m_rate;
}

qint64 Decoder::decodeInto(Clip& clip, const std::function<void()>& grew) noexcept
{
    qint64 read = 0;
    try {
        auto* file = static_cast<SNDFILE*>(m_file.get());
        const qint64 chunkFrames = std::max<qint64>(1, ChunkSamples / m_channels);
        // A small first step, so that a sound begun while it is decoded has
        // its first frames within a millisecond or two.
        qint64 step = std::min<qint64>(chunkFrames, 1024);
        std::vector<float> in(static_cast<std::size_t>(chunkFrames * m_channels));
        std::vector<float> stereo(static_cast<std::size_t>(chunkFrames * 2));
        Resampler resampler(m_rate);
        // Never past the stated length, whatever the file goes on to hold.
        while (!clip.isCancelled() && read < m_frames) {
            const sf_count_t want = std::min<qint64>(step, m_frames - read);
            step = chunkFrames;
            const sf_count_t got = sf_readf_float(file, in.data(), want);
            const bool last = got < want || read + got >= m_frames;
            if (got > 0)
                toStereo(in.data(), got, m_channels, stereo.data());
            read += std::max<sf_count_t>(got, 0);
            const bool more =
                resampler.feed(clip, stereo.data(), std::max<sf_count_t>(got, 0), last) && !last;
            if (grew && more)
                grew();
            if (!more)
                break;
        }
    } catch (...) {
        // Out of memory part-way: keep what was read.
    }
    clip.finish();
    if (grew)
        grew();
    return read;
}

DecodedSound decode(const QString& path)
{
    DecodedSound result{Clip::empty(), 0};
    auto decoder = Decoder::open(path);
    if (!decoder)
        return result;
    auto clip = std::make_shared<Clip>();
    const qint64 read = decoder->decodeInto(*clip);
    if (read <= 0 || clip->frames() == 0)
        return result;
    result.lengthMs = (read * 1000 + decoder->rate() / 2) / decoder->rate();
    result.clip = std::move(clip);
    return result;
}

std::shared_ptr<const Clip> clipFromPcm16(const std::vector<int16_t>& mono, int rate)
{
    auto clip = std::make_shared<Clip>();
    if (!mono.empty() && rate > 0 && src_is_valid_ratio(ratioFor(rate))) {
        try {
            Resampler resampler(rate);
            std::vector<float> stereo(static_cast<std::size_t>(ChunkSamples) * 2);
            const auto total = static_cast<qint64>(mono.size());
            for (qint64 done = 0; done < total;) {
                const qint64 n = std::min(ChunkSamples, total - done);
                for (qint64 i = 0; i < n; ++i)
                    stereo[2 * i] = stereo[2 * i + 1] =
                        static_cast<float>(mono[static_cast<std::size_t>(done + i)]) / 32768.0f;
                done += n;
                if (!resampler.feed(*clip, stereo.data(), n, done == total))
                    break;
            }
        } catch (...) {
            // Keep what fitted.
        }
    }
    clip->finish();
    return clip;
}

bool writePcm16Mono(const QString& path, const std::vector<int16_t>& mono, int rate,
                    Container container)
{
    const bool flac = container == Container::Flac;
    const QFileInfo target(path);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.recording-XXXXXX") +
                        (flac ? QStringLiteral(".flac") : QStringLiteral(".wav")));
    temp.setAutoRemove(true);
    if (!temp.open())
        return false;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = (flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open_fd(temp.handle(), SFM_WRITE, &info, SF_FALSE);
    if (!file)
        return false;
    const auto count = static_cast<sf_count_t>(mono.size());
    const bool written = sf_write_short(file, mono.data(), count) == count;
    sf_write_sync(file);
    sf_close(file);
    if (!written || !temp.flush())
        return false;
    // A file replaced keeps the permissions its owner gave it; a new one (a
    // recording of a room, a clip heard in it) is its owner's alone. Set on
    // the descriptor, whatever the umask: changing the umask to read it
    // would change it for every thread at once.
    struct stat replaced {};
    const bool replacing =
        ::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &replaced) == 0 &&
        S_ISREG(replaced.st_mode);
    if (::fchmod(temp.handle(), replacing ? replaced.st_mode & 0777 : 0600) != 0)
        return false;
    // rename(2) replaces the target in one step; QFile::rename would refuse.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return false;
    temp.setAutoRemove(false);
    return true;
}

} // namespace SoundFile
