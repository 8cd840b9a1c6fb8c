// SPDX-License-Identifier: GPL-3.0-or-later
#include "MadeUpPhrases.h"
#include "PhraseMatcher.h"

#include <QtTest>

#include <cmath>
#include <random>

using namespace MadeUpPhrases;

namespace {

// Drops the first Lead samples of a rendered phrase, so a reference starts at the sample offset
// that similarities is given, as its second argument, for the heard take. The vector must hold at
// least Lead samples, or begin() + Lead runs past end().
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

// Pitch shift in semitones, a speed factor (1.25 is 25 % faster, 0.7 is 30 % slower), a noise
// level, and skip. Skip is -1 to keep every note; the row named for leaving out the last note
// passes 2.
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
    // addPhrase returns the index under which the heard take's similarity to this reference is
    // reported. Both references are rendered plainly: no shift, speed 1, no noise.
    const int hello = matcher.addPhrase(withoutLead(render(Hello, 0, 1, 0)), Rate);
    const int other = matcher.addPhrase(withoutLead(render(Other, 0, 1, 0)), Rate);

    const auto heard = matcher.similarities(render(Hello, semitones, speed, noise, skip), Lead);
    // One similarity per added reference, indexed as addPhrase numbered them.
    QCOMPARE(int(heard.size()), 2);
    QVERIFY2(heard[hello] > heard[other],
             qPrintable(QStringLiteral("%1 vs %2").arg(heard[hello]).arg(heard[other])));
    // Being the larger of the two scores is not enough: named must also pick hello, so a score
    // below the threshold that named applies would still fail here.
    QCOMPARE(PhraseMatcher::named(heard), hello);
}

void TestPhraseMatcher::noiseAloneIsUnknown()
{
    PhraseMatcher matcher;
    matcher.addPhrase(withoutLead(render(Hello, 0, 1, 0)), Rate);
    matcher.addPhrase(withoutLead(render(Other, 0, 1, 0)), Rate);
    // Fixed seed 3, so the same second of hiss (Rate samples, Gaussian with standard deviation
    // 0.05) is drawn on every run.
    std::mt19937 random(3);
    std::normal_distribution<float> hiss(0.0f, 0.05f);
    std::vector<float> noise(Rate);
    for (float& s : noise)
        s = hiss(random);
    const auto heard = matcher.similarities(noise, Lead);
    // named gives -1 when no reference is taken as heard. The second check shows that an empty
    // take with an offset of 0 also gives -1.
    QCOMPARE(PhraseMatcher::named(heard), -1);
    QCOMPARE(PhraseMatcher::named(matcher.similarities({}, 0)), -1);
}

void TestPhraseMatcher::aReferenceAtAnotherRateIsResampled()
{
    const std::vector<float> at16 = withoutLead(render(Hello, 0, 1, 0));
    // A 48 kHz copy made by repeating each sample three times, with no filtering. For example,
    // at16 samples a, b become a, a, a, b, b, b.
    const std::vector<float> at48 = [&] {
        std::vector<float> out(at16.size() * 3);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = at16[i / 3];
        return out;
    }();
    // Resampling the 48 kHz copy must give back about the original sample count, within 20. So
    // resampled converts to the rate the name at16 implies, a third of 48000.
    QVERIFY(std::abs(int(PhraseMatcher::resampled(at48, 48000).size()) - int(at16.size())) < 20);
    PhraseMatcher matcher;
    // Added first, so its similarity sits at index 0. The final check expects 0 even though this
    // reference was given at another rate.
    matcher.addPhrase(at48, 48000);
    matcher.addPhrase(withoutLead(render(Other, 0, 1, 0)), Rate);
    // The heard Hello is shifted 3 semitones up but at normal speed, and must still be named as
    // the resampled reference.
    QCOMPARE(PhraseMatcher::named(matcher.similarities(render(Hello, 3, 1, 0), Lead)), 0);
}

QTEST_GUILESS_MAIN(TestPhraseMatcher)
#include "TestPhraseMatcher.moc"
