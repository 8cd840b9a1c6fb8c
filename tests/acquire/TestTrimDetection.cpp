// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrimDetection.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

namespace {
// At 48000 samples a second, one millisecond is 48 samples.
constexpr int Rate = 48000;
// Noise at `noiseDb` throughout, with a tone at `toneDb` from `fromMs` to `toMs`.
std::vector<int16_t> take(int totalMs, int fromMs, int toMs, double toneDb, double noiseDb)
{
    // A fixed seed gives the same noise on each run, so the expected handles stay stable.
    QRandomGenerator random(7);
    // Decibels become amplitude as 32767 × 10^(dB/20): -12 dB gives about 8231, and -60 dB about
    // 33.
    const double tone = 32767 * std::pow(10.0, toneDb / 20);
    const double noise = 32767 * std::pow(10.0, noiseDb / 20);
    // Computed in 64 bits so that the product cannot overflow int; 3000 ms gives 144000 samples.
    std::vector<int16_t> samples(std::size_t(qint64(totalMs) * Rate / 1000));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double v = noise * (random.generateDouble() * 2 - 1);
        const qint64 ms = qint64(i) * 1000 / Rate;
        // The tone is on over the half-open span from fromMs to toMs, so equal bounds give noise
        // alone.
        if (ms >= fromMs && ms < toMs)
            v += tone * std::sin(2 * M_PI * 300 * double(i) / Rate);
        // Clamped before the cast so the value stays in range; the cast truncates, so at -200 dB
        // every sample becomes 0, which gives the digital silence row.
        samples[i] = int16_t(std::clamp(v, -32768.0, 32767.0));
    }
    return samples;
}
} // namespace

// Where a take's trim handles are set, on generated takes.
class TestTrimDetection : public QObject {
    Q_OBJECT
private slots:
    void handlesSitJustOutsideTheSound_data();
    void handlesSitJustOutsideTheSound();
};

void TestTrimDetection::handlesSitJustOutsideTheSound_data()
{
    QTest::addColumn<int>("totalMs");
    QTest::addColumn<int>("fromMs");
    QTest::addColumn<int>("toMs");
    QTest::addColumn<double>("toneDb");
    QTest::addColumn<double>("noiseDb");
    QTest::addColumn<int>("firstMs");
    QTest::addColumn<int>("endMs");
    QTest::newRow("a second of silence each side")
        << 3000 << 1000 << 2000 << -12.0 << -60.0 << 950 << 2050;
    QTest::newRow("a quiet voice over a noisy room")
        << 3000 << 700 << 2400 << -30.0 << -45.0 << 650 << 2450;
    QTest::newRow("sound to the very end") << 2000 << 500 << 2000 << -12.0 << -70.0 << 450 << 2000;
    QTest::newRow("sound throughout keeps everything")
        << 2000 << 0 << 2000 << -12.0 << -70.0 << 0 << 2000;
    QTest::newRow("noise alone keeps everything") << 2000 << 0 << 0 << -12.0 << -50.0 << 0 << 2000;
    QTest::newRow("digital silence keeps everything")
        << 1000 << 0 << 0 << -12.0 << -200.0 << 0 << 1000;
}

void TestTrimDetection::handlesSitJustOutsideTheSound()
{
    QFETCH(int, totalMs);
    QFETCH(int, fromMs);
    QFETCH(int, toMs);
    QFETCH(double, toneDb);
    QFETCH(double, noiseDb);
    QFETCH(int, firstMs);
    QFETCH(int, endMs);
    const TrimDetection::Range range =
        TrimDetection::detect(take(totalMs, fromMs, toMs, toneDb, noiseDb), Rate);
    // Sample indices are turned back into milliseconds, e.g. 45600 samples is 950 ms.
    const double first = double(range.first) * 1000 / Rate;
    const double end = double(range.end) * 1000 / Rate;
    // Within one analysis window of 50 ms outside the sound.
    QVERIFY2(std::abs(first - firstMs) <= TrimDetection::WindowMs,
             qPrintable(QString::number(first)));
    QVERIFY2(std::abs(end - endMs) <= TrimDetection::WindowMs, qPrintable(QString::number(end)));
}

QTEST_GUILESS_MAIN(TestTrimDetection)
#include "TestTrimDetection.moc"
