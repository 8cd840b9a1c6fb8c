// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoiseReduction.h"
#include "TakeCleaner.h"

#include <QtTest>

#include <cmath>
#include <cstdint>
#include <vector>

// What the recorder's player is given as its noise reduction box is ticked
// and unticked around a take, with the take cleaned on the cleaner's thread.
class TestTakeCleaner : public QObject {
    Q_OBJECT
private slots:
    void init();
    void soundFollowsTheBox_data();
    void soundFollowsTheBox();
    void finishWaitsForTheCleaning();
    void aDroppedTakeGetsNoCleanedSound();

private:
    std::vector<int16_t> m_take;
    std::vector<int16_t> m_cleaned;
};

namespace {
constexpr int Rate = 16000;

// What the cleaner said last, and how often.
struct Heard {
    std::vector<int16_t> sound;
    int rate = 0;
    int times = 0;
};

void listen(TakeCleaner& cleaner, Heard& heard)
{
    QObject::connect(&cleaner, &TakeCleaner::soundChanged,
                     [&heard](const std::vector<int16_t>& sound, int rate) {
                         heard.sound = sound;
                         heard.rate = rate;
                         ++heard.times;
                     });
}
} // namespace

void TestTakeCleaner::init()
{
    // Half a second of a tone over a steady hiss.
    m_take.resize(Rate / 2);
    quint32 seed = 7;
    for (std::size_t i = 0; i < m_take.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double hiss = (double(seed >> 8) / double(1u << 23) - 1.0) * 600.0;
        const double tone = 8000.0 * std::sin(2 * M_PI * 440.0 * double(i) / Rate);
        m_take[i] = static_cast<int16_t>(std::lround(hiss + tone));
    }
    m_cleaned = NoiseReduction::cleaned(m_take, Rate);
    QVERIFY(m_cleaned != m_take);
}

void TestTakeCleaner::soundFollowsTheBox_data()
{
    QTest::addColumn<bool>("tickedBefore");
    QTest::addColumn<bool>("untickedAfter");
    QTest::newRow("ticked before the take: cleaned") << true << false;
    QTest::newRow("ticked after the take: cleaned") << false << false;
    QTest::newRow("unticked again: as recorded") << true << true;
}

void TestTakeCleaner::soundFollowsTheBox()
{
    QFETCH(bool, tickedBefore);
    QFETCH(bool, untickedAfter);
    TakeCleaner cleaner;
    Heard heard;
    listen(cleaner, heard);
    cleaner.setWanted(tickedBefore);
    cleaner.setTake(m_take, Rate);
    if (!tickedBefore) {
        // The player already has the take as recorded.
        QCOMPARE(heard.times, 0);
        cleaner.setWanted(true);
    }
    QTRY_COMPARE(heard.times, 1);
    QVERIFY(heard.sound == m_cleaned);
    QCOMPARE(heard.rate, Rate);
    if (untickedAfter) {
        cleaner.setWanted(false);
        QCOMPARE(heard.times, 2);
        QVERIFY(heard.sound == m_take);
        // Ticked once more: the cleaned take kept, not cleaned again.
        cleaner.setWanted(true);
        QCOMPARE(heard.times, 3);
        QVERIFY(heard.sound == m_cleaned);
    }
}

void TestTakeCleaner::finishWaitsForTheCleaning()
{
    TakeCleaner cleaner;
    Heard heard;
    listen(cleaner, heard);
    cleaner.setWanted(true);
    cleaner.setTake(m_take, Rate);
    cleaner.finish();
    // Without the event loop running: Save writes what the box says.
    QCOMPARE(heard.times, 1);
    QVERIFY(heard.sound == m_cleaned);
}

void TestTakeCleaner::aDroppedTakeGetsNoCleanedSound()
{
    TakeCleaner cleaner;
    Heard heard;
    listen(cleaner, heard);
    cleaner.setWanted(true);
    cleaner.setTake(m_take, Rate);
    cleaner.drop();
    cleaner.waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(heard.times, 0);
}

QTEST_GUILESS_MAIN(TestTakeCleaner)
#include "TestTakeCleaner.moc"
