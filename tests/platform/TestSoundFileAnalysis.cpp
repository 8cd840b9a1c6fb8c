// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoudnessMeasurement.h"
#include "SoundFile.h"
#include "SoundFileAnalysis.h"
#include "WaveFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>

// Which files import takes, and how loud a phrase is, on files made here.
class TestSoundFileAnalysis : public QObject {
    Q_OBJECT
private slots:
    void everyCommonFormatPlays_data();
    void everyCommonFormatPlays();
    void whatIsNoSoundIsRefused_data();
    void whatIsNoSoundIsRefused();
    void loudnessIsMeasuredAsThePhrasePlays_data();
    void loudnessIsMeasuredAsThePhrasePlays();
    void measurementArrivesOnTheWindowThread();

private:
    // Shared by every slot; rows write their files under their own names in it.
    QTemporaryDir m_dir;
};

void TestSoundFileAnalysis::everyCommonFormatPlays_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("rate");
    // Each row gives a file name, a libsndfile format word and a rate for a one-second mono tone.
    QTest::newRow("wav") << "a.wav" << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 22050;
    QTest::newRow("flac") << "a.flac" << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << 44100;
    QTest::newRow("ogg vorbis") << "a.ogg" << (SF_FORMAT_OGG | SF_FORMAT_VORBIS) << 44100;
    QTest::newRow("oga") << "a.oga" << (SF_FORMAT_OGG | SF_FORMAT_VORBIS) << 48000;
    QTest::newRow("opus") << "a.opus" << (SF_FORMAT_OGG | SF_FORMAT_OPUS) << 48000;
    QTest::newRow("mp3") << "a.mp3" << (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) << 44100;
    QTest::newRow("aiff") << "a.aiff" << (SF_FORMAT_AIFF | SF_FORMAT_PCM_16) << 44100;
    // MPEG data under a .wav name: canPlay and decode must go by the contents, not the extension.
    QTest::newRow("mp3 under a wrong name")
        << "a.wav" << (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) << 44100;
}

void TestSoundFileAnalysis::everyCommonFormatPlays()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    QFETCH(int, rate);
    const QString path = m_dir.filePath(name);
    QVERIFY(WaveFixtures::writeTone(path, 1000, 440, rate, 1, format));
    SoundFileAnalysis analysis;
    QVERIFY(analysis.canPlay(path));
    // And the player hears it: the decoded clip holds the tone.
    const DecodedSound sound = SoundFile::decode(path);
    // An 80 ms margin leaves room for padding added by the lossy encoders.
    QVERIFY2(std::abs(sound.lengthMs - 1000) < 80, qPrintable(QString::number(sound.lengthMs)));
    float left = 0;
    float right = 0;
    float peak = 0;
    for (qint64 f = 0; f < sound.clip->frames(); ++f) {
        sound.clip->frame(f, left, right);
        // Only the left side is measured here.
        peak = std::max(peak, std::abs(left));
    }
    QVERIFY2(peak > 0.4f, qPrintable(QString::number(peak)));
}

void TestSoundFileAnalysis::whatIsNoSoundIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text") << "notes.txt" << QByteArray("Polly wants a cracker\n");
    QTest::newRow("text named as sound") << "notes.mp3" << QByteArray("Polly wants a cracker\n");
    QTest::newRow("empty") << "empty.wav" << QByteArray();
    // The length is given because the literal contains zero bytes.
    QTest::newRow("picture") << "bird.png" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QTest::newRow("wave header, no sound")
        << "head.wav" << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16);
    QTest::newRow("missing") << "gone.wav" << QByteArray("-");
    QTest::newRow("a folder") << "folder.wav" << QByteArray("/");
}

void TestSoundFileAnalysis::whatIsNoSoundIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(name);
    // Rows mark two special cases by their bytes: "/" makes a folder under the name, and "-"
    // writes nothing so the path is missing.
    if (bytes == "/")
        QVERIFY(QDir(m_dir.path()).mkdir(name));
    else if (bytes != "-")
        QVERIFY(WaveFixtures::writeBytes(path, bytes));
    SoundFileAnalysis analysis;
    QVERIFY(!analysis.canPlay(path));
    // LoudnessMeasurement refuses the same files: it returns an empty optional.
    QVERIFY(!LoudnessMeasurement::ofFile(path));
}

void TestSoundFileAnalysis::loudnessIsMeasuredAsThePhrasePlays_data()
{
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("format");
    const int wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // A 997 Hz sine of peak A on both sides reads 20 log10(A) LUFS.
    QTest::newRow("-6 dBFS mono, played on both sides") << 0.5 << 1 << wav;
    QTest::newRow("-18 dBFS mono") << 0.125 << 1 << wav;
    QTest::newRow("-18 dBFS stereo") << 0.125 << 2 << wav;
    QTest::newRow("-18 dBFS mp3") << 0.125 << 1 << (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
    QTest::newRow("-18 dBFS opus") << 0.125 << 1 << (SF_FORMAT_OGG | SF_FORMAT_OPUS);
}

void TestSoundFileAnalysis::loudnessIsMeasuredAsThePhrasePlays()
{
    QFETCH(double, amplitude);
    QFETCH(int, channels);
    QFETCH(int, format);
    const QString path = m_dir.filePath(QStringLiteral("tone"));
    // Opus is written at 48000 Hz; the other formats at 44100. The sub-format is picked out with
    // SF_FORMAT_SUBMASK.
    const int rate = (format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? 48000 : 44100;
    QVERIFY(WaveFixtures::writeTone(path, 3000, 997, rate, channels, format, 0, amplitude));
    const std::optional<Loudness> loudness = LoudnessMeasurement::ofFile(path);
    QVERIFY(loudness);
    // For example, amplitude 0.5 gives about -6.02 and 0.125 gives about -18.06.
    const double expected = 20 * std::log10(amplitude);
    QVERIFY2(std::abs(loudness->lufs - expected) < 0.3,
             qPrintable(QStringLiteral("%1 LUFS").arg(loudness->lufs)));
    // The true peak of a sine matches its amplitude in dB. The tolerance is twice the loudness
    // tolerance.
    QVERIFY2(std::abs(loudness->truePeakDb - expected) < 0.6,
             qPrintable(QStringLiteral("%1 dBTP").arg(loudness->truePeakDb)));
}

void TestSoundFileAnalysis::measurementArrivesOnTheWindowThread()
{
    const QString path = m_dir.filePath(QStringLiteral("thread.wav"));
    QVERIFY(WaveFixtures::writeTone(path, 1000, 1000, 48000, 1, 0, 0, 0.5));
    SoundFileAnalysis analysis;
    QObject receiver;
    std::optional<Loudness> got;
    QThread* calledOn = nullptr;
    // The answer comes back through the callback. QTRY_VERIFY runs the event loop until it has
    // arrived or the wait times out.
    analysis.measureLoudness(path, &receiver, [&](std::optional<Loudness> loudness) {
        got = loudness;
        calledOn = QThread::currentThread();
    });
    QTRY_VERIFY(got);
    QCOMPARE(calledOn, QThread::currentThread());
    // A receiver gone before the answer hears nothing, and nothing breaks.
    bool called = false;
    // The first receiver is destroyed before its answer can arrive. The last request, to the
    // living receiver, clears `got`, and once that is seen the test checks that the destroyed
    // receiver's callback never ran.
    auto gone = std::make_unique<QObject>();
    analysis.measureLoudness(path, gone.get(), [&](auto) { called = true; });
    gone.reset();
    analysis.measureLoudness(path, &receiver, [&](auto) { got.reset(); });
    QTRY_VERIFY(!got);
    QVERIFY(!called);
}

QTEST_GUILESS_MAIN(TestSoundFileAnalysis)
#include "TestSoundFileAnalysis.moc"
