// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhraseMatcher.h"

#include <QtTest>

#include <cmath>
#include <random>

namespace {

constexpr int Rate = PhraseMatcher::Rate;
constexpr double Pi = 3.14159265358979;
constexpr size_t Lead = Rate / 4;

// A made-up phrase: notes, each a harmonic tone gliding from one pitch to
// another with its own brightness, with short gaps between.
struct Note {
    double fromHz, toHz, seconds, brightness;
};
using Phrase = std::vector<Note>;

const Phrase Hello = {{300, 420, 0.18, 0.5}, {420, 380, 0.30, 0.8}, {500, 300, 0.25, 0.3}};
const Phrase Other = {
    {700, 700, 0.12, 0.9}, {250, 260, 0.35, 0.2}, {450, 900, 0.15, 0.6}, {600, 500, 0.2, 0.9}};

// `semitones` higher, `speed` times faster, over noise `noise` (rms), with a
// quarter second of that noise before it; `skip` leaves out one note.
std::vector<float> render(const Phrase& phrase, double semitones, double speed, double noise,
                          int skip = -1)
{
    const double up = std::pow(2.0, semitones / 12.0);
    std::vector<float> out(Lead, 0.0f);
    for (size_t n = 0; n < phrase.size(); ++n) {
        if (int(n) == skip)
            continue;
        const Note& note = phrase[n];
        const auto len = static_cast<size_t>(note.seconds / speed * Rate);
        double phase = 0.0;
        for (size_t i = 0; i < len; ++i) {
            const double f = up * (note.fromHz + (note.toHz - note.fromHz) * i / len);
            phase += 2 * Pi * f / Rate;
            double v = 0.0;
            for (int h = 1; h * f < Rate / 2 - 200; ++h)
                v += std::pow(note.brightness, h - 1) * std::sin(h * phase);
            const double edge = std::min({1.0, i / 160.0, (len - i) / 160.0});
            out.push_back(static_cast<float>(0.2 * edge * v));
        }
        out.insert(out.end(), static_cast<size_t>(0.06 / speed * Rate), 0.0f);
    }
    std::mt19937 random(11);
    std::normal_distribution<float> hiss(0.0f, static_cast<float>(noise));
    for (float& s : out)
        s += hiss(random);
    return out;
}

std::vector<float> withoutLead(const std::vector<float>& s)
{
    return {s.begin() + Lead, s.end()};
}

} // namespace

class TestPhraseMatcher : public QObject {
    Q_OBJECT
private slots:
    void aPhraseIsKnownAsABirdWouldSayIt_data();
    void aPhraseIsKnownAsABirdWouldSayIt();
    void noiseAloneIsUnknown();
    void aReferenceAtAnotherRateIsResampled();
};

void TestPhraseMatcher::aPhraseIsKnownAsABirdWouldSayIt_data()
{
    QTest::addColumn<double>("semitones");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("noise");
    QTest::addColumn<int>("skip");
    QTest::newRow("as it was") << 0.0 << 1.0 << 0.0 << -1;
    QTest::newRow("7 semitones up, 25 % faster") << 7.0 << 1.25 << 0.0 << -1;
    QTest::newRow("an octave up, 30 % slower") << 12.0 << 0.7 << 0.0 << -1;
    QTest::newRow("5 up, in room noise") << 5.0 << 1.0 << 0.01 << -1;
    QTest::newRow("7 up, 25 % faster, without its last note") << 7.0 << 1.25 << 0.0 << 2;
}

void TestPhraseMatcher::aPhraseIsKnownAsABirdWouldSayIt()
{
    QFETCH(double, semitones);
    QFETCH(double, speed);
    QFETCH(double, noise);
    QFETCH(int, skip);
    PhraseMatcher matcher;
    const int hello = matcher.addPhrase(withoutLead(render(Hello, 0, 1, 0)), Rate);
    const int other = matcher.addPhrase(withoutLead(render(Other, 0, 1, 0)), Rate);

    const auto heard = matcher.similarities(render(Hello, semitones, speed, noise, skip), Lead);
    QCOMPARE(int(heard.size()), 2);
    QVERIFY2(heard[hello] > heard[other],
             qPrintable(QStringLiteral("%1 vs %2").arg(heard[hello]).arg(heard[other])));
    QCOMPARE(PhraseMatcher::named(heard), hello);
}

void TestPhraseMatcher::noiseAloneIsUnknown()
{
    PhraseMatcher matcher;
    matcher.addPhrase(withoutLead(render(Hello, 0, 1, 0)), Rate);
    matcher.addPhrase(withoutLead(render(Other, 0, 1, 0)), Rate);
    std::mt19937 random(3);
    std::normal_distribution<float> hiss(0.0f, 0.05f);
    std::vector<float> noise(Rate);
    for (float& s : noise)
        s = hiss(random);
    const auto heard = matcher.similarities(noise, Lead);
    QCOMPARE(PhraseMatcher::named(heard), -1);
    QCOMPARE(PhraseMatcher::named(matcher.similarities({}, 0)), -1);
}

void TestPhraseMatcher::aReferenceAtAnotherRateIsResampled()
{
    const std::vector<float> at16 = withoutLead(render(Hello, 0, 1, 0));
    const std::vector<float> at48 = [&] {
        std::vector<float> out(at16.size() * 3);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = at16[i / 3];
        return out;
    }();
    QVERIFY(std::abs(int(PhraseMatcher::resampled(at48, 48000).size()) - int(at16.size())) < 20);
    PhraseMatcher matcher;
    matcher.addPhrase(at48, 48000);
    matcher.addPhrase(withoutLead(render(Other, 0, 1, 0)), Rate);
    QCOMPARE(PhraseMatcher::named(matcher.similarities(render(Hello, 3, 1, 0), Lead)), 0);
}

QTEST_GUILESS_MAIN(TestPhraseMatcher)
#include "TestPhraseMatcher.moc"
