// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoudnessMeter.h"

#include <QtTest>

#include <ebur128.h>

#include <cmath>
#include <vector>

namespace {

// Picks the waveform that make() writes; the test rows store it as an int and cast it back.
enum class Signal { Tone, Noise, Syllables, LoudStart, Clipped };

// Interleaved test sound; the noise is a fixed sequence, so every run is the
// same.
std::vector<float> make(Signal kind, int channels, int rate, double seconds)
{
    // The frame count is truncated toward zero. At 48 kHz, 0.39 s gives 18720 frames.
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> s(frames * std::size_t(channels));
    // The seed is fixed and reset on every call, so two calls with the same arguments give
    // identical samples.
    quint32 seed = 7;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        for (int c = 0; c < channels; ++c) {
            // The seed advances once per sample, not once per frame, so each channel of a frame
            // gets different noise.
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits of the seed, divided by 2^23 and shifted by 1, give noise in [-1,
            // 1).
            const double noise = double(seed >> 8) / double(1u << 23) - 1.0;
            double v = 0;
            switch (kind) {
            case Signal::Tone:
                // Each channel gets its own pitch (440 Hz, then 550 Hz), so the sides of a stereo
                // tone differ.
                v = 0.3 * std::sin(2 * M_PI * (440 + 110 * c) * t);
                break;
            case Signal::Noise:
                v = 0.2 * noise;
                break;
            case Signal::Syllables: {
                // The cycle is 0.35 s: a 0.25 s half-sine swell on a 220 Hz tone, then 0.1 s of
                // very faint noise.
                const double phase = std::fmod(t, 0.35);
                v = phase < 0.25
                        ? 0.5 * std::sin(M_PI * phase / 0.25) * std::sin(2 * M_PI * 220 * t)
                        : 0.001 * noise;
                break;
            }
            case Signal::LoudStart: // gated: the quiet rest counts less
                // The first second is 80 times louder than the rest, about 38 dB.
                v = (t < 1.0 ? 0.8 : 0.01) * std::sin(2 * M_PI * 1000 * t);
                break;
            case Signal::Clipped: // inter-sample peaks over the samples
                // The wave is pushed to 1.4 and clamped at ±0.99, so no sample reaches full scale.
                // The frequency and the 0.7 phase keep samples off the crests.
                v = std::clamp(1.4 * std::sin(2 * M_PI * (rate / 4.0 - 37) * t + 0.7), -0.99, 0.99);
                break;
            }
            // Samples are interleaved: frame i, channel c lands at i * channels + c.
            s[i * std::size_t(channels) + std::size_t(c)] = float(v);
        }
    }
    return s;
}

struct Reference {
    double lufs = 0;
    double truePeak = 0;
};

Reference libebur128(const std::vector<float>& s, int channels, int rate)
{
    // Only integrated loudness and true peak are asked of libebur128.
    ebur128_state* state =
        ebur128_init(unsigned(channels), unsigned(rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    // Mono is weighted as dual mono, so a single channel counts as both sides of a stereo pair.
    if (channels == 1)
        ebur128_set_channel(state, 0, EBUR128_DUAL_MONO);
    // libebur128 takes a frame count, not a sample count.
    ebur128_add_frames_float(state, s.data(), s.size() / std::size_t(channels));
    Reference r;
    ebur128_loudness_global(state, &r.lufs);
    for (int c = 0; c < channels; ++c) {
        double peak = 0;
        // True peak is read per channel, and the largest is kept as the reference.
        ebur128_true_peak(state, unsigned(c), &peak);
        r.truePeak = std::max(r.truePeak, peak);
    }
    ebur128_destroy(&state);
    return r;
}

} // namespace

// The program's loudness meter against libebur128 on generated sound: the
// same integrated loudness, the same true peak, however the sound is handed
// in.
class TestLoudnessMeter : public QObject {
    Q_OBJECT
private slots:
    void measuresAsLibebur128_data();
    void measuresAsLibebur128();
    void silenceAndShortSoundsHaveNoLoudness();
    void truePeakSkippedOnlyWhereAsked();
};

void TestLoudnessMeter::measuresAsLibebur128_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("chunk"); // frames handed in at a time
    // The lambda casts Signal to int to fit the "kind" column.
    const auto row = [](const char* name, Signal kind, int channels, int rate, int chunk) {
        QTest::newRow(name) << int(kind) << channels << rate << chunk;
    };
    row("tone, stereo, 44.1 kHz", Signal::Tone, 2, 44100, 8192);
    row("tone, mono (both sides), 48 kHz", Signal::Tone, 1, 48000, 8192);
    row("noise, stereo, 48 kHz, odd chunks", Signal::Noise, 2, 48000, 1237);
    row("noise, mono, 8 kHz, one frame at a time", Signal::Noise, 1, 8000, 1);
    row("syllables, mono, 22.05 kHz", Signal::Syllables, 1, 22050, 4096);
    row("syllables, stereo, 96 kHz (2x oversampling)", Signal::Syllables, 2, 96000, 8192);
    row("loud start, gated rest, 44.1 kHz", Signal::LoudStart, 2, 44100, 8192);
    row("clipped near a quarter of the rate, 44.1 kHz", Signal::Clipped, 1, 44100, 500);
    row("clipped, stereo, 192 kHz (no oversampling)", Signal::Clipped, 2, 192000, 8192);
}

void TestLoudnessMeter::measuresAsLibebur128()
{
    QFETCH(int, kind);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(int, chunk);
    // 3.27 s gives several 400 ms blocks, and its length is not a whole multiple of any chunk
    // size.
    const std::vector<float> sound = make(Signal(kind), channels, rate, 3.27);
    const Reference reference = libebur128(sound, channels, rate);

    LoudnessMeter meter(channels, rate);
    const std::size_t frames = sound.size() / std::size_t(channels);
    // The last chunk is cut short by the min, so exactly the frames that exist are handed in.
    for (std::size_t at = 0; at < frames; at += std::size_t(chunk))
        meter.add(sound.data() + at * std::size_t(channels),
                  std::min<std::size_t>(std::size_t(chunk), frames - at));

    const std::optional<double> lufs = meter.integratedLoudness();
    QVERIFY(lufs);
    // Loudness must match to within 1e-6 LU.
    QVERIFY2(std::abs(*lufs - reference.lufs) < 1e-6,
             qPrintable(QStringLiteral("%1 LUFS, libebur128 %2")
                            .arg(*lufs, 0, 'f', 9)
                            .arg(reference.lufs, 0, 'f', 9)));
    // Peaks are compared in decibels, to within 0.01 dB.
    const double peakDb = 20 * std::log10(meter.truePeak());
    const double referenceDb = 20 * std::log10(reference.truePeak);
    QVERIFY2(std::abs(peakDb - referenceDb) < 0.01,
             qPrintable(QStringLiteral("%1 dBTP, libebur128 %2").arg(peakDb).arg(referenceDb)));
    // Whatever the oversampling, the true peak may never fall below the largest sample.
    QVERIFY(meter.truePeak() >= meter.samplePeak());
}

void TestLoudnessMeter::silenceAndShortSoundsHaveNoLoudness()
{
    LoudnessMeter silent(2, 48000);
    // This is 2 s of stereo: 48000 * 2 frames of 2 samples each.
    const std::vector<float> silence(48000 * 2 * 2, 0.0f);
    silent.add(silence.data(), 48000 * 2);
    QVERIFY(!silent.integratedLoudness());
    // All-zero input must report a true peak of exactly 0.
    QCOMPARE(silent.truePeak(), 0.0);

    // Shorter than one 400 ms block.
    LoudnessMeter brief(1, 48000);
    // 18720 frames, below the 19200 frames of one 400 ms block at 48 kHz. The sound is mono, so
    // its size equals its frame count.
    const std::vector<float> tone = make(Signal::Tone, 1, 48000, 0.39);
    brief.add(tone.data(), tone.size());
    QVERIFY(!brief.integratedLoudness());
    // The tone's amplitude is 0.3, so a peak above 0.29 shows true peak is still tracked without
    // any loudness.
    QVERIFY(brief.truePeak() > 0.29);
}

void TestLoudnessMeter::truePeakSkippedOnlyWhereAsked()
{
    // A quiet second, then the clipped sound: skipping the quiet second
    // changes neither figure, and skipping the loud part falls back to the
    // samples' peak.
    const int rate = 44100;
    std::vector<float> sound = make(Signal::Syllables, 1, rate, 1.0);
    // Scaling by 0.05 keeps this second's peaks well below the clipped part's.
    for (float& s : sound)
        s *= 0.05f;
    const std::vector<float> loud = make(Signal::Clipped, 1, rate, 1.0);
    LoudnessMeter all(1, rate);
    all.add(sound.data(), sound.size());
    all.add(loud.data(), loud.size());
    LoudnessMeter skipping(1, rate);
    skipping.setTruePeakWanted(false);
    skipping.add(sound.data(), sound.size());
    // True peak is turned back on before the loud part, so only the quiet second goes unmeasured.
    skipping.setTruePeakWanted(true);
    skipping.add(loud.data(), loud.size());
    QCOMPARE(skipping.integratedLoudness(), all.integratedLoudness());
    QCOMPARE(skipping.truePeak(), all.truePeak());
    // Makes sure the loud part's true peak stands clearly above its sample peak, so the equal
    // figures above really depend on true peak being measured there.
    QVERIFY(all.truePeak() > all.samplePeak() * 1.02);

    LoudnessMeter none(1, rate);
    none.setTruePeakWanted(false);
    none.add(loud.data(), loud.size());
    // With true peak off throughout, the reported true peak equals the sample peak.
    QCOMPARE(none.truePeak(), none.samplePeak());
}

QTEST_GUILESS_MAIN(TestLoudnessMeter)
#include "TestLoudnessMeter.moc"
