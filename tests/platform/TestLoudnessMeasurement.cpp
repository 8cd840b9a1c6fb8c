// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoudnessMeasurement.h"
#include "WaveFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {
// Writes `seconds` of sound made sample by sample (the same on every
// channel) in the given format.
bool writeSound(const QString& path, double seconds, int rate, int channels, int format,
                const std::function<double(double)>& at)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const sf_count_t frames = sf_count_t(seconds * rate);
    std::vector<float> samples(static_cast<std::size_t>(frames * channels));
    for (sf_count_t f = 0; f < frames; ++f)
        std::fill_n(samples.begin() + f * channels, channels, float(at(double(f) / rate)));
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return written;
}

// A sine at a quarter of the rate, a quarter period off its samples: every
// sample is at 1/sqrt(2) of its peak, 3.01 dB under the true peak.
double quarterRate(double t, int rate, double amplitude)
{
    return amplitude * std::sin(2 * M_PI * (rate / 4.0) * t + M_PI / 4);
}
} // namespace

// The loudness and true peak of a file as the mixer plays it, on sounds whose
// figures follow from the EBU R128 definitions.
class TestLoudnessMeasurement : public QObject {
    Q_OBJECT
private slots:
    void readsKnownLevels_data();
    void readsKnownLevels();
    void findsPeaksBetweenSamples();
    void aLongFileReadsTheSameInParts_data();
    void aLongFileReadsTheSameInParts();

private:
    QTemporaryDir m_dir;
};

void TestLoudnessMeasurement::readsKnownLevels_data()
{
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("lufs");
    // A 997 Hz sine of peak A on one channel reads 20 log10(A) - 3.01 LUFS;
    // on two, 20 log10(A). A mono file plays on both sides.
    QTest::newRow("-20 dBFS mono") << 0.1 << 1 << 44100 << -20.0;
    QTest::newRow("-20 dBFS stereo") << 0.1 << 2 << 48000 << -20.0;
    QTest::newRow("-6 dBFS stereo") << 0.5 << 2 << 44100 << -6.02;
    QTest::newRow("-0.01 dBFS stereo") << 0.999 << 2 << 44100 << -0.01;
    QTest::newRow("-40 dBFS mono, 8 kHz") << 0.01 << 1 << 8000 << -40.0;
    QTest::newRow("-26 dBFS four channels, mixed down") << 0.05 << 4 << 48000 << -26.02;
}

void TestLoudnessMeasurement::readsKnownLevels()
{
    QFETCH(double, amplitude);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(double, lufs);
    const QString path = m_dir.filePath(QStringLiteral("level.wav"));
    QVERIFY(writeSound(path, 5, rate, channels, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                       [&](double t) { return amplitude * std::sin(2 * M_PI * 997 * t); }));
    const std::optional<Loudness> loudness = LoudnessMeasurement::ofFile(path);
    QVERIFY(loudness);
    QVERIFY2(std::abs(loudness->lufs - lufs) < 0.05,
             qPrintable(QStringLiteral("%1 LUFS").arg(loudness->lufs)));
    const double peakDb = 20 * std::log10(amplitude);
    QVERIFY2(std::abs(loudness->truePeakDb - peakDb) < 0.1,
             qPrintable(QStringLiteral("%1 dBTP").arg(loudness->truePeakDb)));
}

void TestLoudnessMeasurement::findsPeaksBetweenSamples()
{
    const QString path = m_dir.filePath(QStringLiteral("between.wav"));
    const int rate = 48000;
    QVERIFY(writeSound(path, 2, rate, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, [&](double t) {
        // Faded in: a sound that starts at full level
        // overshoots where it starts.
        return quarterRate(t, rate, 0.5) * std::min(1.0, t / 0.05);
    }));
    const std::optional<Loudness> loudness = LoudnessMeasurement::ofFile(path);
    QVERIFY(loudness);
    // The samples peak at -9.03 dBFS.
    QVERIFY2(std::abs(loudness->truePeakDb - -6.02) < 0.1,
             qPrintable(QStringLiteral("%1 dBTP").arg(loudness->truePeakDb)));
}

void TestLoudnessMeasurement::aLongFileReadsTheSameInParts_data()
{
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("steady");
    const int wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    QTest::newRow("two") << 2 << wav << false;
    QTest::newRow("three") << 3 << wav << false;
    QTest::newRow("four") << 4 << wav << false;
    QTest::newRow("two, mp3") << 2 << (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) << false;
    // Parts that begin in the middle of a loud sound (at 13.3 s and 26.6 s):
    // an oversampling filter that starts there from nothing overshoots.
    QTest::newRow("steady tone, three") << 3 << wav << true;
}

void TestLoudnessMeasurement::aLongFileReadsTheSameInParts()
{
    QFETCH(int, parts);
    QFETCH(int, format);
    QFETCH(bool, steady);
    const bool lossy = (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
    const QString path = m_dir.filePath(QStringLiteral("long.%1.%2").arg(format).arg(steady));
    const int rate = 44100;
    // Faded in, as where the file starts the filter starts from nothing too.
    const auto steadyTone = [](double t) {
        return 0.8 * std::min(1.0, t / 0.05) * std::sin(2 * M_PI * 997 * t);
    };
    // Syllables and pauses, loud and quiet stretches the gates tell apart,
    // and the loudest peak, between the last samples before a pause at 20 s,
    // where the second of two parts begins.
    QVERIFY(writeSound(path, 40, rate, 1, format, [&](double t) {
        if (steady)
            return steadyTone(t);
        const double inSecond = std::fmod(t, 1.0);
        if (t > 20.0 - 8.0 / rate && t < 20.0)
            return quarterRate(t, rate, 0.9);
        if (inSecond < 0.4)
            return 0.0;
        const double level = int(t) % 5 == 0 ? 0.5 : int(t) % 3 == 0 ? 0.002 : 0.15;
        return level * std::sin(M_PI * (inSecond - 0.4) / 0.6) *
               std::sin(2 * M_PI * 220 * (1 + t / 40) * t);
    }));
    const std::optional<Loudness> whole = LoudnessMeasurement::ofFile(path, 1);
    const std::optional<Loudness> inParts = LoudnessMeasurement::ofFile(path, parts);
    QVERIFY(whole);
    QVERIFY(inParts);
    QVERIFY2(
        std::abs(inParts->lufs - whole->lufs) < 0.01,
        qPrintable(QStringLiteral("%1 LUFS, in one part %2").arg(inParts->lufs).arg(whole->lufs)));
    QVERIFY2(std::abs(inParts->truePeakDb - whole->truePeakDb) < 0.05,
             qPrintable(QStringLiteral("%1 dBTP, in one part %2")
                            .arg(inParts->truePeakDb)
                            .arg(whole->truePeakDb)));
    // And the peak between samples was found at all.
    if (!lossy && !steady)
        QVERIFY2(whole->truePeakDb > -1.5, qPrintable(QString::number(whole->truePeakDb)));
}

QTEST_GUILESS_MAIN(TestLoudnessMeasurement)
#include "TestLoudnessMeasurement.moc"
