// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoudnessMeasurement.h"
#include "WaveFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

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
    void readsAsBefore_data();
    void readsAsBefore();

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

void TestLoudnessMeasurement::readsAsBefore_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("format");
    // The figures the measurement gave when it split a long file into parts
    // on threads of its own; NaN: no loudness.
    QTest::addColumn<double>("lufs");
    QTest::addColumn<double>("truePeakDb");
    const int wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    const double none = qQNaN();
    QTest::newRow("-6 dBFS tone, 3 s") << u"tone"_s << wav << -6.018071 << -6.015529;
    QTest::newRow("silence") << u"silence"_s << wav << none << none;
    QTest::newRow("short: less than a gating block") << u"short"_s << wav << none << none;
    QTest::newRow("short: one gating block") << u"block"_s << wav << -6.017801 << -6.015529;
    QTest::newRow("long: syllables, the peak between samples")
        << u"long"_s << wav << -15.410502 << -0.344207;
    QTest::newRow("long: syllables, mp3") << u"long"_s << mp3 << -15.411747 << -0.244836;
    QTest::newRow("long: a steady tone") << u"steady"_s << wav << -1.936596 << -1.933361;
}

void TestLoudnessMeasurement::readsAsBefore()
{
    QFETCH(QString, kind);
    QFETCH(int, format);
    QFETCH(double, lufs);
    QFETCH(double, truePeakDb);
    const QString path = m_dir.filePath(u"%1.%2"_s.arg(kind).arg(format));
    const int rate = 44100;
    // Faded in, so that where the file starts the filter starts from nothing.
    const auto steadyTone = [](double t) {
        return 0.8 * std::min(1.0, t / 0.05) * std::sin(2 * M_PI * 997 * t);
    };
    // Syllables and pauses, loud and quiet stretches the gates tell apart,
    // and the loudest peak between the last samples before a pause at 20 s.
    const auto syllables = [&](double t) {
        const double inSecond = std::fmod(t, 1.0);
        if (t > 20.0 - 8.0 / rate && t < 20.0)
            return quarterRate(t, rate, 0.9);
        if (inSecond < 0.4)
            return 0.0;
        const double level = int(t) % 5 == 0 ? 0.5 : int(t) % 3 == 0 ? 0.002 : 0.15;
        return level * std::sin(M_PI * (inSecond - 0.4) / 0.6) *
               std::sin(2 * M_PI * 220 * (1 + t / 40) * t);
    };
    const auto tone = [](double t) { return 0.5 * std::sin(2 * M_PI * 997 * t); };
    bool written = false;
    if (kind == u"tone")
        written = writeSound(path, 3, rate, 2, format, tone);
    else if (kind == u"silence")
        written = writeSound(path, 2, rate, 1, format, [](double) { return 0.0; });
    else if (kind == u"short")
        written = writeSound(path, 0.3, rate, 1, format, tone);
    else if (kind == u"block")
        written = writeSound(path, 0.5, rate, 1, format, tone);
    else if (kind == u"long")
        written = writeSound(path, 40, rate, 1, format, syllables);
    else if (kind == u"steady")
        written = writeSound(path, 40, rate, 1, format, steadyTone);
    QVERIFY(written);

    const std::optional<Loudness> loudness = LoudnessMeasurement::ofFile(path);
    QCOMPARE(loudness.has_value(), !std::isnan(lufs));
    if (!loudness)
        return;
    // Within half the hundredth the measurement is kept to. An MP3 measured
    // in parts was decoded afresh from a seek at each part, a few samples
    // apart from one pass: 0.002 LU.
    QVERIFY2(std::abs(loudness->lufs - lufs) < 0.005,
             qPrintable(u"%1 LUFS, before %2"_s.arg(loudness->lufs).arg(lufs)));
    QVERIFY2(std::abs(loudness->truePeakDb - truePeakDb) < 0.001,
             qPrintable(u"%1 dBTP, before %2"_s.arg(loudness->truePeakDb).arg(truePeakDb)));
}

QTEST_GUILESS_MAIN(TestLoudnessMeasurement)
#include "TestLoudnessMeasurement.moc"
