// SPDX-License-Identifier: GPL-3.0-or-later
#include "AttemptDetector.h"

#include <QtTest>

#include <cmath>
#include <random>

namespace {

// The detector's own rate is used, so positions given in seconds land on the samples it counts.
constexpr int Rate = AttemptDetector::Rate;
constexpr double Pi = 3.14159265358979;

// A few seconds of soft room noise, then what each row adds, then quiet.
struct Signal {
    std::vector<float> samples;
    // The fixed seed makes every run get the same noise, clicks and flaps, so each expected count
    // can be repeated.
    std::mt19937 random{7};

    explicit Signal(double seconds) : samples(static_cast<size_t>(seconds * Rate))
    {
        // The room noise has a standard deviation of 0.002, well below the tones' level of 0.2.
        std::normal_distribution<float> noise(0.0f, 0.002f);
        for (float& s : samples)
            s = noise(random);
    }
    void tone(double at, double seconds, double hz, double level)
    {
        const auto first = static_cast<size_t>(at * Rate);
        const auto n = static_cast<size_t>(seconds * Rate);
        for (size_t i = 0; i < n && first + i < samples.size(); ++i) {
            // The tone fades in and out over 80 samples: at i = 40 the gain is 0.5, and from i =
            // 80 until 80 before its end it is 1. This keeps the tone's edges from clicking.
            const double edge = std::min({1.0, i / 80.0, (n - i) / 80.0});
            double v = 0.0;
            // Three harmonics at 1/h strength give the tone a pitch with overtones, not a pure
            // sine. The phase starts from the tone's own start.
            for (int h = 1; h <= 3; ++h)
                v += std::sin(2 * Pi * hz * h * i / Rate) / h;
            samples[first + i] += static_cast<float>(level * edge * v);
        }
    }
    void click(double at, double level)
    {
        const auto first = static_cast<size_t>(at * Rate);
        std::uniform_real_distribution<float> burst(-1.0f, 1.0f);
        // Each click is 40 samples of random-signed noise that decays with a time constant of 8
        // samples: broadband and very short.
        for (size_t i = 0; i < 40 && first + i < samples.size(); ++i)
            samples[first + i] += static_cast<float>(level * std::exp(-i / 8.0)) * burst(random);
    }
    // A fan: 120 Hz and its harmonics, steady all along.
    void hum(double level)
    {
        for (size_t i = 0; i < samples.size(); ++i) {
            double v = 0.0;
            // The hum uses eight harmonics of 120 Hz at 1/h strength and runs from the first
            // sample to the last.
            for (int h = 1; h <= 8; ++h)
                v += std::sin(2 * Pi * 120 * h * i / Rate) / h;
            samples[i] += static_cast<float>(level * v);
        }
    }
    // A wing flap: a burst of noise, most of it low (a leaky sum of white).
    void flap(double at, double seconds, double level)
    {
        const auto first = static_cast<size_t>(at * Rate);
        const auto n = static_cast<size_t>(seconds * Rate);
        std::uniform_real_distribution<float> burst(-1.0f, 1.0f);
        double low = 0.0;
        for (size_t i = 0; i < n && first + i < samples.size(); ++i) {
            // Feeding back 0.97 of the last value turns white noise into mostly low frequencies.
            low = 0.97 * low + 0.25 * burst(random);
            samples[first + i] += static_cast<float>(level * low);
        }
    }
};

// Fed in blocks of an awkward size, as a sound server would.
std::vector<HeardAttempt> detect(const std::vector<float>& samples, AttemptDetector& detector)
{
    constexpr size_t Block = 333;
    // Blocks of 333 samples, with the last block taking only what is left, so the stream length
    // need not be a multiple of the block.
    for (size_t i = 0; i < samples.size(); i += Block)
        detector.feed(samples.data() + i, std::min(Block, samples.size() - i));
    return detector.takeAttempts();
}

} // namespace

class TestAttemptDetector : public QObject {
    Q_OBJECT
private slots:
    void soundsThatAreAttemptsAndSoundsThatAreNot_data();
    void soundsThatAreAttemptsAndSoundsThatAreNot();
    void aSlowlyRisingHumIsFollowedNotHeard();
    void noiseThatSetsInAtOnceIsTheRoomWithinASecond_data();
    void noiseThatSetsInAtOnceIsTheRoomWithinASecond();
    void aSoundPastTheLongestAttemptIsCutAndThenIsTheRoom();
    void anAttemptKeepsTheQuarterSecondBeforeIt();
};

void TestAttemptDetector::soundsThatAreAttemptsAndSoundsThatAreNot_data()
{
    // Each row gives a sound placed at about 3 s, whether a fan hums under it, and the number of
    // attempts expected.
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("fan");
    QTest::addColumn<int>("attempts");
    QTest::newRow("a 0.5 s tone burst") << "tone 0.5" << false << 1;
    QTest::newRow("a 0.1 s chirp") << "tone 0.1" << false << 1;
    QTest::newRow("a 40 ms blip is too short") << "tone 0.04" << false << 0;
    QTest::newRow("a click") << "click" << false << 0;
    QTest::newRow("a cage rattle: clicks close together") << "rattle" << false << 0;
    QTest::newRow("a wing flap: a broadband burst") << "flap" << false << 0;
    QTest::newRow("two tones 0.2 s apart are one attempt") << "two close" << false << 1;
    QTest::newRow("two tones 0.6 s apart are two") << "two apart" << false << 2;
    QTest::newRow("a tone over a fan's hum") << "tone 0.5" << true << 1;
    QTest::newRow("wing flaps over a fan's hum: its pitch is not theirs")
        << "soft flap" << true << 0;
}

void TestAttemptDetector::soundsThatAreAttemptsAndSoundsThatAreNot()
{
    QFETCH(QString, what);
    QFETCH(bool, fan);
    QFETCH(int, attempts);
    // Six seconds lets the room noise run for 3 s before each sound and leaves time after it.
    Signal s(6.0);
    if (fan)
        s.hum(0.05);
    // For example, "tone 0.5".mid(5) gives "0.5", so the tone lasts half a second.
    if (what.startsWith(QLatin1String("tone")))
        s.tone(3.0, what.mid(5).toDouble(), 1200, 0.2);
    else if (what == QLatin1String("click"))
        s.click(3.0, 0.9);
    else if (what == QLatin1String("rattle"))
        for (int i = 0; i < 12; ++i)
            s.click(3.0 + i * 0.03, 0.7);
    else if (what.endsWith(QLatin1String("flap")))
        for (int i = 0; i < 3; ++i)
            s.flap(3.0 + i * 0.15, 0.08, what.startsWith(QLatin1String("soft")) ? 0.3 : 0.3);
    else if (what == QLatin1String("two close"))
        s.tone(3.0, 0.3, 900, 0.2), s.tone(3.5, 0.3, 1400, 0.2);
    else if (what == QLatin1String("two apart"))
        s.tone(2.5, 0.3, 900, 0.2), s.tone(3.4, 0.3, 1400, 0.2);

    // A fresh detector for each row, so no room learned in one row carries into the next.
    AttemptDetector detector;
    QCOMPARE(int(detect(s.samples, detector).size()), attempts);
}

void TestAttemptDetector::noiseThatSetsInAtOnceIsTheRoomWithinASecond_data()
{
    QTest::addColumn<double>("silentUntil");
    QTest::addColumn<double>("hissLevel");
    // A microphone that gives nothing at all until the room reaches it.
    QTest::newRow("digital silence, then the room") << 1.0 << 0.003;
    // A fan switched on: the hiss twenty times louder from one moment on.
    QTest::newRow("a fan switched on") << 0.0 << 0.04;
}

void TestAttemptDetector::noiseThatSetsInAtOnceIsTheRoomWithinASecond()
{
    QFETCH(double, silentUntil);
    QFETCH(double, hissLevel);
    Signal s(8.0);
    std::normal_distribution<float> hiss(0.0f, static_cast<float>(hissLevel));
    for (size_t i = 0; i < s.samples.size(); ++i) {
        // Samples before silentUntil are zeroed to make digital silence. From 1.5 s on, hiss is
        // added on top, so the fan row (silentUntil 0) has only the sudden jump.
        if (i < silentUntil * Rate)
            s.samples[i] = 0.0f;
        else if (i >= 1.5 * Rate)
            s.samples[i] += hiss(s.random);
    }
    // The tone comes 2.5 s after the hiss sets in, which gives the detector that long to take the
    // hiss as the room.
    s.tone(4.0, 0.5, 1200, 0.3);
    AttemptDetector detector;
    const std::vector<HeardAttempt> heard = detect(s.samples, detector);
    QCOMPARE(int(heard.size()), 1);
    // The start must lie within 1/20 s of 4 s, and the length within 1/10 s of the half-second
    // tone.
    QVERIFY(qAbs(heard[0].startSample - 4 * Rate) < Rate / 20);
    QVERIFY(qAbs(heard[0].endSample - heard[0].startSample - Rate / 2) < Rate / 10);
}

void TestAttemptDetector::aSlowlyRisingHumIsFollowedNotHeard()
{
    // A fan speeding up: 30 dB louder over a minute, with its harmonics.
    Signal s(70.0);
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const double t = double(i) / Rate;
        // The level rises 30 dB over 60 s and then holds: 0.003 × 10^1.5 ≈ 0.095, the level the
        // second signal uses.
        const double level = 0.003 * std::pow(10.0, std::min(t, 60.0) / 60.0 * 30.0 / 20.0);
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin(2 * Pi * 120 * h * t) / h;
        s.samples[i] += static_cast<float>(level * v);
    }
    AttemptDetector detector;
    QVERIFY(detect(s.samples, detector).empty());
    // And a tone over the loud hum is still heard.
    Signal more(4.0);
    for (size_t i = 0; i < more.samples.size(); ++i) {
        // Time carries on from 70 s, so the hum goes on in phase, and the same detector keeps what
        // it learned of the room.
        const double t = 70.0 + double(i) / Rate;
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin(2 * Pi * 120 * h * t) / h;
        more.samples[i] += static_cast<float>(0.095 * v);
    }
    more.tone(1.0, 0.6, 1500, 0.3);
    QCOMPARE(int(detect(more.samples, detector).size()), 1);
}

void TestAttemptDetector::aSoundPastTheLongestAttemptIsCutAndThenIsTheRoom()
{
    Signal s(30.0);
    // A tone of 25 s must come out as one attempt of exactly LongestSamples, marked as cut, with
    // the rest of the tone not heard as a new attempt.
    s.tone(3.0, 25.0, 1000, 0.2);
    AttemptDetector detector;
    const auto heard = detect(s.samples, detector);
    QCOMPARE(int(heard.size()), 1);
    QVERIFY(heard[0].cut);
    QCOMPARE(heard[0].endSample - heard[0].startSample, AttemptDetector::LongestSamples);
}

void TestAttemptDetector::anAttemptKeepsTheQuarterSecondBeforeIt()
{
    Signal s(6.0);
    s.tone(3.0, 0.5, 1200, 0.2);
    AttemptDetector detector;
    const auto heard = detect(s.samples, detector);
    QCOMPARE(int(heard.size()), 1);
    const HeardAttempt& a = heard[0];
    const int64_t onset = 3 * Rate;
    // The start may lie up to 50 ms before the onset but not after it, allowing for the 80-sample
    // fade-in.
    QVERIFY2(a.startSample <= onset && a.startSample > onset - Rate / 20,
             qPrintable(QString::number(a.startSample)));
    QVERIFY(a.endSample >= onset + Rate / 2 - Rate / 50 &&
            a.endSample <= onset + Rate / 2 + Rate / 20);
    // The kept samples begin LeadSamples before the start, and run up to endSample.
    QCOMPARE(a.firstKeptSample, a.startSample - AttemptDetector::LeadSamples);
    QCOMPARE(int64_t(a.samples.size()), a.endSample - a.firstKeptSample);
    // The kept samples are the stream's own: the lead is the quiet room, the
    // tone is where it was.
    for (int64_t i = 0; i < int64_t(a.samples.size()); ++i)
        QCOMPARE(a.samples[size_t(i)], s.samples[size_t(a.firstKeptSample + i)]);
    // This follows from the start lying at or before the onset and the lead lying LeadSamples
    // before the start.
    QVERIFY(onset - a.firstKeptSample >= AttemptDetector::LeadSamples);
}

// The test needs no window system.
QTEST_GUILESS_MAIN(TestAttemptDetector)
#include "TestAttemptDetector.moc"
