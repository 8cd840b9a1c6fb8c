// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundFile.h"
#include "WaveFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>

class TestSoundFile : public QObject {
    Q_OBJECT
private slots:
    void decodesEveryCommonWaveFlavour_data();
    void decodesEveryCommonWaveFlavour();
    void unreadableFilesGiveLengthZero_data();
    void unreadableFilesGiveLengthZero();
    void truncatedFileKeepsWhatIsThere();
    void recordingReplacesTheFileWhole();

private:
    QTemporaryDir m_dir;
};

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
    QVERIFY(std::abs(sound.clip->frames() - sound.lengthMs * 48) <= 48);
    float peak = 0;
    for (float v : sound.clip->samples)
        peak = std::max(peak, std::fabs(v));
    QVERIFY2(peak > 0.3f && peak < 0.7f, QByteArray::number(peak));
}

void TestSoundFile::unreadableFilesGiveLengthZero_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("zero bytes") << QByteArray();
    QTest::newRow("text") << QByteArray("This is not a wave file at all.\n");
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
    QVERIFY(sound.clip);
    QCOMPARE(sound.clip->frames(), 0);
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
    QCOMPARE(sound.lengthMs, 500);
}

void TestSoundFile::recordingReplacesTheFileWhole()
{
    const QString path = m_dir.filePath(QStringLiteral("take.wav"));
    QVERIFY(WaveFixtures::writeTone(path, 3000, 440));
    std::vector<int16_t> samples(8000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>((i % 100) * 300 - 15000);
    QVERIFY(SoundFile::writePcm16Mono(path, samples, 16000));

    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    QVERIFY(file);
    QCOMPARE(info.channels, 1);
    QCOMPARE(info.samplerate, 16000);
    QCOMPARE(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::vector<int16_t> back(static_cast<std::size_t>(info.frames));
    sf_read_short(file, back.data(), info.frames);
    sf_close(file);
    QVERIFY(back == samples);
    QCOMPARE(
        QDir(m_dir.path()).entryList({QStringLiteral(".recording*")}, QDir::Files | QDir::Hidden),
        QStringList());
}

QTEST_GUILESS_MAIN(TestSoundFile)
#include "TestSoundFile.moc"
