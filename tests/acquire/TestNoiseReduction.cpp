// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoiseReduction.h"

#include <QtTest>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A take as a microphone in a quiet room gives it: white hiss all through
// (a fixed sequence, so every run is the same) and, from `toneFrom` to
// `toneTo` seconds, a tone over it.
std::vector<int16_t> hissAndTone(int rate, double seconds, double hissRms, double toneFrom,
                                 double toneTo, double toneAmplitude, double hz)
{
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    std::vector<int16_t> samples(frames);
    quint32 seed = 12345;
    // Uniform in [-1, 1) has an RMS of 1/sqrt(3).
    const double hissScale = hissRms * std::sqrt(3.0) * 32767.0;
    for (std::size_t i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double uniform = double(seed >> 8) / double(1u << 23) - 1.0;
        const double t = double(i) / rate;
        double value = hissScale * uniform;
        if (t >= toneFrom && t < toneTo)
            value += toneAmplitude * 32767.0 * std::sin(2 * M_PI * hz * t);
        samples[i] = static_cast<int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
    }
    return samples;
}

double rmsDb(const std::vector<int16_t>& s, double from, double to, int rate)
{
    const auto first = static_cast<std::size_t>(from * rate);
    const auto last = std::min(s.size(), static_cast<std::size_t>(to * rate));
    double sum = 0;
    for (std::size_t i = first; i < last; ++i)
        sum += double(s[i]) * double(s[i]);
    const double rms = std::sqrt(sum / double(std::max<std::size_t>(1, last - first))) / 32768.0;
    return 20 * std::log10(std::max(rms, 1e-9));
}

} // namespace

// The recorder's cleaner on generated takes: the hiss goes down, the sound
// keeps its level and its place, and nothing is added or lost.
class TestNoiseReduction : public QObject {
    Q_OBJECT
private slots:
    void hissIsLoweredAndTheToneKept_data();
    void hissIsLoweredAndTheToneKept();
    void silenceStaysSilence_data();
    void silenceStaysSilence();
    void nothingInNothingOut();
};

void TestNoiseReduction::hissIsLoweredAndTheToneKept_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("seconds");
    QTest::newRow("8 kHz") << 8000 << 3.0;
    QTest::newRow("16 kHz") << 16000 << 3.0;
    QTest::newRow("44.1 kHz, a length no frame divides") << 44100 << 3.0123;
    QTest::newRow("48 kHz") << 48000 << 3.0;
    QTest::newRow("48 kHz, one sample over whole frames") << 48000 << 3.0 + 1.0 / 48000;
}

void TestNoiseReduction::hissIsLoweredAndTheToneKept()
{
    QFETCH(int, rate);
    QFETCH(double, seconds);
    // Hiss at -45 dBFS; a 330 Hz tone at -13 dBFS from 1.6 s to 2.6 s (330 Hz
    // is no whole number of periods in a frame, so a shifted output shows).
    const std::vector<int16_t> take = hissAndTone(rate, seconds, 0.0056, 1.6, 2.6, 0.3, 330);
    const std::vector<int16_t> out = NoiseReduction::cleaned(take, rate);
    QCOMPARE(out.size(), take.size());

    // Past the cleaner's first second, where it has learned the hiss.
    const double hissBefore = rmsDb(take, 1.0, 1.5, rate);
    const double hissAfter = rmsDb(out, 1.0, 1.5, rate);
    QVERIFY2(hissAfter <= hissBefore - 6,
             qPrintable(QStringLiteral("hiss %1 dB -> %2 dB").arg(hissBefore).arg(hissAfter)));
    // The hiss after the tone is lowered too.
    QVERIFY2(rmsDb(out, 2.8, 3.0, rate) <= rmsDb(take, 2.8, 3.0, rate) - 6,
             qPrintable(QString::number(rmsDb(out, 2.8, 3.0, rate))));

    const double toneBefore = rmsDb(take, 1.8, 2.4, rate);
    const double toneAfter = rmsDb(out, 1.8, 2.4, rate);
    QVERIFY2(std::abs(toneAfter - toneBefore) <= 3,
             qPrintable(QStringLiteral("tone %1 dB -> %2 dB").arg(toneBefore).arg(toneAfter)));
    // In its place: the difference from the take is far below the tone.
    std::vector<int16_t> difference(take.size());
    for (std::size_t i = 0; i < take.size(); ++i)
        difference[i] = static_cast<int16_t>(std::clamp(int(out[i]) - int(take[i]), -32768, 32767));
    const double residue = rmsDb(difference, 1.8, 2.4, rate);
    QVERIFY2(
        residue <= toneBefore - 15,
        qPrintable(QStringLiteral("off by %1 dB of a %2 dB tone").arg(residue).arg(toneBefore)));
}

void TestNoiseReduction::silenceStaysSilence_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("frames");
    QTest::newRow("8 kHz, a second") << 8000 << 8000;
    QTest::newRow("16 kHz, odd length") << 16000 << 16001;
    QTest::newRow("44.1 kHz, shorter than a frame") << 44100 << 500;
    QTest::newRow("48 kHz, one sample") << 48000 << 1;
}

void TestNoiseReduction::silenceStaysSilence()
{
    QFETCH(int, rate);
    QFETCH(int, frames);
    const std::vector<int16_t> silence(static_cast<std::size_t>(frames), 0);
    const std::vector<int16_t> out = NoiseReduction::cleaned(silence, rate);
    QCOMPARE(out.size(), silence.size());
    for (const int16_t s : out)
        QVERIFY2(std::abs(s) <= 1, qPrintable(QString::number(s)));
}

void TestNoiseReduction::nothingInNothingOut()
{
    QVERIFY(NoiseReduction::cleaned({}, 48000).empty());
    // No rate to work at: the samples as they are.
    const std::vector<int16_t> some{1, -2, 3};
    QCOMPARE(NoiseReduction::cleaned(some, 0), some);
}

QTEST_GUILESS_MAIN(TestNoiseReduction)
#include "TestNoiseReduction.moc"
