// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundFile.h"
#include "WaveFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>
#include <sys/stat.h>

// Drives SoundFile on fixture files: decoding into a Clip, refusing unreadable or implausible
// files, cancelling a decode, and writing 16-bit mono recordings.
class TestSoundFile : public QObject {
    Q_OBJECT
private slots:
    void decodesEveryCommonWaveFlavour_data();
    void decodesEveryCommonWaveFlavour();
    void unreadableFilesGiveLengthZero_data();
    void unreadableFilesGiveLengthZero();
    void truncatedFileKeepsWhatIsThere();
    void filesThatAreNotWhatTheyClaimAreRefused_data();
    void filesThatAreNotWhatTheyClaimAreRefused();
    void aLyingDataSizeCostsOnlyWhatIsThere();
    void longestPhraseIsTheLimit_data();
    void longestPhraseIsTheLimit();
    void aFifoIsRefusedWithoutWaiting();
    void decodingCanBeCancelled();
    void recordingReplacesTheFileWhole_data();
    void recordingReplacesTheFileWhole();
    void aRecordingIsPrivateUnlessItReplacesAFile_data();
    void aRecordingIsPrivateUnlessItReplacesAFile();
    void samplesThatAreNoNumberPlayAsSilence_data();
    void samplesThatAreNoNumberPlayAsSilence();

private:
    // One directory is shared by every slot and row, so each test overwrites its own fixed file
    // name in it.
    QTemporaryDir m_dir;
};

namespace {
// The loudest sample of either side.
float peakOf(const Clip& clip)
{
    // Starts at zero, so an empty clip reports a peak of 0.
    float peak = 0;
    for (qint64 i = 0; i < clip.frames(); ++i) {
        float l, r;
        clip.frame(i, l, r);
        peak = std::max({peak, std::fabs(l), std::fabs(r)});
    }
    return peak;
}
} // namespace

// Each row gives a libsndfile format word, a sample rate and a channel count, all passed straight
// to WaveFixtures::writeTone.
void TestSoundFile::decodesEveryCommonWaveFlavour_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::newRow("8-bit PCM 11025 mono") << (SF_FORMAT_WAV | SF_FORMAT_PCM_U8) << 11025 << 1;
    QTest::newRow("16-bit PCM 44100 stereo") << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 44100 << 2;
    QTest::newRow("24-bit PCM 48000 mono") << (SF_FORMAT_WAV | SF_FORMAT_PCM_24) << 48000 << 1;
    QTest::newRow("32-bit PCM 22050 mono") << (SF_FORMAT_WAV | SF_FORMAT_PCM_32) << 22050 << 1;
    QTest::newRow("32-bit float 96000 stereo") << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << 96000 << 2;
    QTest::newRow("u-law 8000 mono") << (SF_FORMAT_WAV | SF_FORMAT_ULAW) << 8000 << 1;
    QTest::newRow("A-law 8000 mono") << (SF_FORMAT_WAV | SF_FORMAT_ALAW) << 8000 << 1;
    QTest::newRow("IMA ADPCM 22050 mono") << (SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM) << 22050 << 1;
    QTest::newRow("MS ADPCM 22050 mono") << (SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM) << 22050 << 1;
    // Six channels go into a clip that only offers a left and a right sample per frame.
    QTest::newRow("WAVEX 16-bit 6 channels") << (SF_FORMAT_WAVEX | SF_FORMAT_PCM_16) << 48000 << 6;
}

void TestSoundFile::decodesEveryCommonWaveFlavour()
{
    QFETCH(int, format);
    QFETCH(int, rate);
    QFETCH(int, channels);
    const QString path = m_dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(WaveFixtures::writeTone(path, 1250, 440, rate, channels, format));
    const DecodedSound sound = SoundFile::decode(path);
    // ADPCM pads to whole blocks, which may add a few milliseconds.
    QVERIFY2(sound.lengthMs >= 1249 && sound.lengthMs <= 1300, QByteArray::number(sound.lengthMs));
    // The clip holds 48 frames per millisecond whatever the file's rate. For example, 1250 ms
    // gives 60000 frames, and the test allows one millisecond (48 frames) either way.
    QVERIFY(std::abs(sound.clip->frames() - sound.lengthMs * 48) <= 48);
    const float peak = peakOf(*sound.clip);
    // A peak between 0.3 and 0.7 rules out silence and rules out a tone driven to full scale, for
    // example by summing the six WAVEX channels.
    QVERIFY2(peak > 0.3f && peak < 0.7f, QByteArray::number(peak));
}

void TestSoundFile::unreadableFilesGiveLengthZero_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("zero bytes") << QByteArray();
    QTest::newRow("text") << QByteArray("This is not a wave file at all.\n");
    // The length is given explicitly because the literal holds zero bytes. It is a RIFF/WAVE
    // header with no chunks after it.
    QTest::newRow("RIFF header only") << QByteArray("RIFF\x24\x00\x00\x00WAVE", 12);
    QByteArray garbage(4096, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919) % 251);
    QTest::newRow("garbage") << garbage;
}

void TestSoundFile::unreadableFilesGiveLengthZero()
{
    QFETCH(QByteArray, contents);
    const QString path = m_dir.filePath(QStringLiteral("bad.wav"));
    QVERIFY(WaveFixtures::writeBytes(path, contents));
    const DecodedSound sound = SoundFile::decode(path);
    QCOMPARE(sound.lengthMs, 0);
    // Even a failed decode hands back a clip object, empty rather than null, so callers can use it
    // without a check.
    QVERIFY(sound.clip);
    QCOMPARE(sound.clip->frames(), 0);
    // A path that does not exist gives length zero, just like a file that cannot be parsed.
    QCOMPARE(SoundFile::decode(m_dir.filePath(QStringLiteral("missing.wav"))).lengthMs, 0);
}

void TestSoundFile::truncatedFileKeepsWhatIsThere()
{
    const QString path = m_dir.filePath(QStringLiteral("cut.wav"));
    QVERIFY(WaveFixtures::writeTone(path, 1000, 440, 8000));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(44 + 8000)); // the header, then half a second of 16-bit samples
    file.close();
    const DecodedSound sound = SoundFile::decode(path);
    // 8000 bytes of 16-bit mono samples at 8000 Hz are 4000 frames, which is 500 ms. The length
    // follows what is actually present.
    QCOMPARE(sound.lengthMs, 500);
}

void TestSoundFile::filesThatAreNotWhatTheyClaimAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    // Rates the resampler cannot convert are refused before anything is
    // sized by them; so are lengths nobody can tell or beyond any phrase.
    QTest::newRow("100 KB at 1 Hz") << "1 Hz 100 KB";
    // At 16-bit mono, 10000 bytes are 5000 samples, which is 5000 s at 1 Hz. That is well past the
    // ten-minute limit tested in longestPhraseIsTheLimit.
    QTest::newRow("10 KB at 1 Hz (hours long)") << "1 Hz 10 KB";
    // 2000 bytes at 100 Hz are only 10 s, so this row is refused for its rate alone, not its
    // length.
    QTest::newRow("100 Hz: past the resampler's ratio") << "100 Hz";
    QTest::newRow("truncated 32-channel Ogg named .wav") << "ogg";
    QTest::newRow("321-byte FLAC claiming 2^36 frames") << "flac";
    // A 0x7fff0000-byte data size at 44100 Hz stereo 16-bit (176400 bytes a second) claims about
    // 12170 s, roughly 3.4 hours.
    QTest::newRow("2 GB WAV (hours long)") << "2 GB";
}

void TestSoundFile::filesThatAreNotWhatTheyClaimAreRefused()
{
    QFETCH(QString, kind);
    const QString path = m_dir.filePath(QStringLiteral("odd.wav"));
    if (kind == QLatin1String("1 Hz 100 KB"))
        QVERIFY(WaveFixtures::writeWaveClaiming(path, 1, 1, 100000, 100000));
    else if (kind == QLatin1String("1 Hz 10 KB"))
        QVERIFY(WaveFixtures::writeWaveClaiming(path, 1, 1, 10000, 10000));
    else if (kind == QLatin1String("100 Hz"))
        QVERIFY(WaveFixtures::writeWaveClaiming(path, 100, 1, 2000, 2000));
    else if (kind == QLatin1String("ogg"))
        QVERIFY(WaveFixtures::writeTruncatedOgg(path, 32, 2));
    else if (kind == QLatin1String("flac"))
        QVERIFY(WaveFixtures::writeFlacClaiming(path, (quint64(1) << 36) - 1));
    else
        QVERIFY(
            WaveFixtures::writeWaveClaiming(path, 44100, 2, 0x7fff0000u, 4096, qint64(2) << 30));
    // Decoder::open already refuses, before any decoding. Decode then gives an empty clip as well.
    QVERIFY(!SoundFile::Decoder::open(path));
    const DecodedSound sound = SoundFile::decode(path);
    QCOMPARE(sound.lengthMs, 0);
    QCOMPARE(sound.clip->frames(), 0);
}

void TestSoundFile::aLyingDataSizeCostsOnlyWhatIsThere()
{
    // The header claims 200 MB of samples; 8 KB follow.
    const QString path = m_dir.filePath(QStringLiteral("liar.wav"));
    QVERIFY(WaveFixtures::writeWaveClaiming(path, 8000, 1, 200'000'000, 8000));
    const DecodedSound sound = SoundFile::decode(path);
    // Only the 8000 bytes present count: 4000 16-bit samples at 8000 Hz are 500 ms, not the 12500
    // s the header claims.
    QCOMPARE(sound.lengthMs, 500);
    // 500 ms at 48 kHz is 24000 frames, with one millisecond of slack.
    QVERIFY(std::abs(sound.clip->frames() - 500 * 48) <= 48);
}

void TestSoundFile::longestPhraseIsTheLimit_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<qint64>("lengthMs");
    QTest::newRow("ten minutes: taken") << 600 << qint64(600000);
    QTest::newRow("a second more: refused") << 601 << qint64(0);
}

void TestSoundFile::longestPhraseIsTheLimit()
{
    QFETCH(int, seconds);
    QFETCH(qint64, lengthMs);
    const QString path = m_dir.filePath(QStringLiteral("long.wav"));
    // 1000 Hz mono 16-bit uses 2000 bytes a second. For example, 600 s gives 1,200,000 bytes and
    // 600000 ms, while 601 s goes one second past the limit.
    const quint32 bytes = static_cast<quint32>(seconds) * 1000 * 2;
    QVERIFY(WaveFixtures::writeWaveClaiming(path, 1000, 1, bytes, bytes));
    const auto decoder = SoundFile::Decoder::open(path);
    // A refused file yields a null decoder, which counts as length 0, so the refused row expects
    // 0.
    QCOMPARE(decoder ? decoder->lengthMs() : 0, lengthMs);
}

void TestSoundFile::aFifoIsRefusedWithoutWaiting()
{
    // Opening a FIFO for reading waits for a writer that never comes.
    const QString path = m_dir.filePath(QStringLiteral("fifo.wav"));
    // mkfifo makes a named pipe with no writer. If open blocked on it, the test itself would hang
    // instead of failing.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QVERIFY(!SoundFile::Decoder::open(path));
    QCOMPARE(SoundFile::decode(path).lengthMs, 0);
}

void TestSoundFile::decodingCanBeCancelled()
{
    const QString path = m_dir.filePath(QStringLiteral("minute.wav"));
    // A minute at 22050 Hz is long enough that decoding takes many steps before it could finish on
    // its own.
    QVERIFY(WaveFixtures::writeTone(path, 60000, 440, 22050));
    const auto decoder = SoundFile::Decoder::open(path);
    QVERIFY(decoder);
    QCOMPARE(decoder->lengthMs(), 60000);
    Clip clip;
    int steps = 0;
    // The callback is called between decoding steps. The test cancels the clip from inside it on
    // the third call.
    decoder->decodeInto(clip, [&] {
        if (++steps == 3)
            clip.cancel();
    });
    // Stopped within a step of the cancel, and finished for the mixer.
    QVERIFY(clip.isComplete());
    // The full minute would be 2,880,000 frames at 48 kHz. Stopping below 96000 frames (two
    // seconds) shows decoding ended soon after the cancel.
    QVERIFY2(clip.frames() > 0 && clip.frames() < 48000 * 2, QByteArray::number(clip.frames()));
}

void TestSoundFile::recordingReplacesTheFileWhole_data()
{
    QTest::addColumn<SoundFile::Container>("container");
    QTest::addColumn<int>("format");
    QTest::newRow("wave") << SoundFile::Container::Wave << (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // The path still ends in .wav, yet FLAC is expected, so the container argument decides the
    // format, not the file name.
    QTest::newRow("flac, losslessly")
        << SoundFile::Container::Flac << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
}

void TestSoundFile::recordingReplacesTheFileWhole()
{
    QFETCH(SoundFile::Container, container);
    QFETCH(int, format);
    const QString path = m_dir.filePath(QStringLiteral("take.wav"));
    // A three-second tone occupies the path first, so any of the old file left behind would show
    // up in the read-back length.
    QVERIFY(WaveFixtures::writeTone(path, 3000, 440));
    std::vector<int16_t> samples(8000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>((i % 100) * 300 - 15000);
    QVERIFY(SoundFile::writePcm16Mono(path, samples, 16000, container));

    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    QVERIFY(file);
    QCOMPARE(info.channels, 1);
    QCOMPARE(info.samplerate, 16000);
    QCOMPARE(info.format, format);
    std::vector<int16_t> back(static_cast<std::size_t>(info.frames));
    sf_read_short(file, back.data(), info.frames);
    sf_close(file);
    // An exact match shows the write was lossless and that only the 8000 new samples remain.
    QVERIFY(back == samples);
    // No hidden file named .recording* may be left beside the recording after the write.
    QCOMPARE(
        QDir(m_dir.path()).entryList({QStringLiteral(".recording*")}, QDir::Files | QDir::Hidden),
        QStringList());
}

void TestSoundFile::aRecordingIsPrivateUnlessItReplacesAFile_data()
{
    QTest::addColumn<int>("replaced"); // the replaced file's permissions; -1: none
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("after");
    // New files end up 0600 under any umask. A replaced file keeps its own mode, even when the
    // umask (077 in the last row) would narrow it.
    QTest::newRow("a new file") << -1 << 022 << 0600;
    QTest::newRow("a new file, umask 002") << -1 << 002 << 0600;
    QTest::newRow("a private file") << 0600 << 022 << 0600;
    QTest::newRow("a file its group may read") << 0640 << 022 << 0640;
    QTest::newRow("a file everyone may read") << 0644 << 077 << 0644;
}

void TestSoundFile::aRecordingIsPrivateUnlessItReplacesAFile()
{
    QFETCH(int, replaced);
    QFETCH(int, umask);
    QFETCH(int, after);
    const QString path = m_dir.filePath(QStringLiteral("permissions.wav"));
    // Rows share the directory, so a file from the previous row is removed before this row sets up
    // its own case.
    QFile::remove(path);
    if (replaced >= 0) {
        QVERIFY(WaveFixtures::writeTone(path, 300, 440));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(replaced)), 0);
    }
    // umask is process-wide and returns the previous mask. It is restored straight after the write
    // so later tests run under the usual mask.
    const mode_t was = ::umask(mode_t(umask));
    const bool written = SoundFile::writePcm16Mono(path, std::vector<int16_t>(800, 100), 16000);
    ::umask(was);
    QVERIFY(written);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Only the permission bits are compared; the file-type bits in st_mode are masked off.
    QCOMPARE(int(info.st_mode & 0777), after);
}

void TestSoundFile::samplesThatAreNoNumberPlayAsSilence_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<float>("odd");
    // Rows at 48000 Hz reach the clip without resampling; the other rates pass through the
    // resampler.
    QTest::newRow("NaN at the mixer's rate") << 48000 << std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("NaN resampled") << 44100 << std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("infinity at the mixer's rate")
        << 48000 << std::numeric_limits<float>::infinity();
    QTest::newRow("minus infinity resampled") << 22050 << -std::numeric_limits<float>::infinity();
}

void TestSoundFile::samplesThatAreNoNumberPlayAsSilence()
{
    QFETCH(int, rate);
    QFETCH(float, odd);
    // A quiet tone with one odd sample in its middle.
    std::vector<float> samples(static_cast<std::size_t>(rate / 10));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.25f * std::sin(static_cast<float>(i) * 0.05f);
    samples[samples.size() / 2] = odd;
    const QString path = m_dir.filePath(QStringLiteral("odd.wav"));
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    QVERIFY(file);
    // Written as they are: libsndfile would otherwise clip or normalise them.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
    QCOMPARE(sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size())),
             static_cast<sf_count_t>(samples.size()));
    sf_close(file);

    const DecodedSound sound = SoundFile::decode(path);
    // 100 ms at 48 kHz is 4800 frames, so more than 4000 shows the file was decoded rather than
    // refused.
    QVERIFY(sound.clip->frames() > 4000);
    const float peak = peakOf(*sound.clip);
    // The odd sample neither sounds at full scale nor silences its neighbours.
    QVERIFY2(peak > 0.2f && peak < 0.3f, QByteArray::number(peak));
    double energy = 0;
    const qint64 middle = sound.clip->frames() / 2;
    // 480 frames (10 ms) centred on the odd sample. A 0.25 sine has an RMS of about 0.177, so the
    // 0.15 to 0.2 window fails if the neighbours were silenced or blown up.
    for (qint64 i = middle - 240; i < middle + 240; ++i) {
        float l, r;
        sound.clip->frame(i, l, r);
        energy += double(l) * l;
    }
    const double rms = std::sqrt(energy / 480);
    QVERIFY2(rms > 0.15 && rms < 0.2, QByteArray::number(rms));
}

QTEST_GUILESS_MAIN(TestSoundFile)
#include "TestSoundFile.moc"
