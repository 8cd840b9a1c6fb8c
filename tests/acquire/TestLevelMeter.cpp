// SPDX-License-Identifier: GPL-3.0-or-later
#include "LevelMeter.h"
#include "TakeReport.h"

#include <QtTest>

// Registers LevelBlock with Qt's meta-type system, so a QList of blocks can be a test data column.
Q_DECLARE_METATYPE(LevelBlock)

namespace {
LevelBlock heard(float peak, float rms, bool clipped = false)
{
    return LevelBlock{peak, rms, clipped, 2400};
}
// A default-constructed block, used for a step in which no input came in.
const LevelBlock nothing{};
} // namespace

// The level meter's ballistics and the verdict on a take, on made-up blocks.
class TestLevelMeter : public QObject {
    Q_OBJECT
private slots:
    void meterFollowsTheInput_data();
    void meterFollowsTheInput();
    void clipLampHoldsTwoSeconds_data();
    void clipLampHoldsTwoSeconds();
    void takeReportWarnsOfClippingAndQuiet_data();
    void takeReportWarnsOfClippingAndQuiet();
};

void TestLevelMeter::meterFollowsTheInput_data()
{
    QTest::addColumn<QList<LevelBlock>>("blocks"); // each a 50 ms step
    QTest::addColumn<double>("peak");
    QTest::addColumn<double>("rms");
    QTest::newRow("silence sits on the floor") << QList<LevelBlock>{heard(0, 0)} << -60.0 << -60.0;
    // 20·log10(0.5) = -6.02 dB and 20·log10(0.25) = -12.04 dB.
    QTest::newRow("half scale") << QList<LevelBlock>{heard(0.5f, 0.25f)} << -6.02 << -12.04;
    QTest::newRow("peak jumps up at once")
        << QList<LevelBlock>{heard(0.01f, 0.01f), heard(1.0f, 0.5f)} << 0.0 << -6.02;
    // Starting at 0 dB, two 50 ms steps at 20 dB a second fall 2 dB to -2.0, while the RMS of
    // 0.001 (-60 dB) lands straight on the floor.
    QTest::newRow("peak falls 20 dB a second")
        << QList<LevelBlock>{heard(1.0f, 0.5f), heard(0.001f, 0.001f), heard(0.001f, 0.001f)}
        << -2.0 << -60.0;
    QTest::newRow("nothing heard sinks like silence")
        << QList<LevelBlock>{heard(0.5f, 0.25f), nothing} << -7.02 << -60.0;
    QTest::newRow("below the floor is the floor")
        << QList<LevelBlock>{heard(0.0001f, 0.0001f)} << -60.0 << -60.0;
}

void TestLevelMeter::meterFollowsTheInput()
{
    QFETCH(QList<LevelBlock>, blocks);
    QFETCH(double, peak);
    QFETCH(double, rms);
    LevelMeter meter;
    for (const LevelBlock& block : blocks)
        meter.feed(block, 50);
    QVERIFY2(std::abs(meter.peakDb() - peak) < 0.01, qPrintable(QString::number(meter.peakDb())));
    QVERIFY2(std::abs(meter.rmsDb() - rms) < 0.01, qPrintable(QString::number(meter.rmsDb())));
}

void TestLevelMeter::clipLampHoldsTwoSeconds_data()
{
    QTest::addColumn<int>("quietSteps"); // 50 ms steps after the clipped one
    QTest::addColumn<bool>("lit");
    QTest::newRow("at once") << 0 << true;
    // 39 quiet steps after the clipped one is 1.95 s and 40 is 2 s, the point where the lamp goes
    // out.
    QTest::newRow("1.95 s later") << 39 << true;
    QTest::newRow("2 s later") << 40 << false;
}

void TestLevelMeter::clipLampHoldsTwoSeconds()
{
    QFETCH(int, quietSteps);
    QFETCH(bool, lit);
    LevelMeter meter;
    QVERIFY(!meter.clipLit());
    meter.feed(heard(1.0f, 0.7f, true), 50);
    for (int i = 0; i < quietSteps; ++i)
        meter.feed(i % 2 ? nothing : heard(0.9f, 0.5f), 50);
    QCOMPARE(meter.clipLit(), lit);
}

void TestLevelMeter::takeReportWarnsOfClippingAndQuiet_data()
{
    QTest::addColumn<QList<LevelBlock>>("blocks");
    QTest::addColumn<QString>("warning");
    const QString clipped = "clipped";
    const QString quiet = "very quiet";
    QTest::newRow("a good take") << QList<LevelBlock>{heard(0.05f, 0.01f), heard(0.5f, 0.2f)}
                                 << QString();
    QTest::newRow("one clipped block")
        << QList<LevelBlock>{heard(0.5f, 0.2f), heard(1.0f, 0.5f, true)} << clipped;
    // 0.03 is about -30.5 dBFS, below the limit; 0.032 is about -29.9 dBFS, above it.
    QTest::newRow("peak below -30 dBFS") << QList<LevelBlock>{heard(0.03f, 0.01f)} << quiet;
    QTest::newRow("peak just above -30 dBFS")
        << QList<LevelBlock>{heard(0.032f, 0.01f)} << QString();
    // A take in which nothing was heard gives no warning at all.
    QTest::newRow("no input at all says nothing") << QList<LevelBlock>{nothing} << QString();
}

void TestLevelMeter::takeReportWarnsOfClippingAndQuiet()
{
    QFETCH(QList<LevelBlock>, blocks);
    QFETCH(QString, warning);
    TakeReport report;
    // Fed before begin, so this clipped block must not count against the take.
    report.feed(heard(1.0f, 1.0f, true)); // before the take: not part of it
    report.begin();
    for (const LevelBlock& block : blocks)
        report.feed(block);
    const QString said = report.end();
    if (warning.isEmpty())
        QCOMPARE(said, QString());
    else
        QVERIFY2(said.contains(warning), qPrintable(said));
    // A second end with no new take gives an empty string.
    QCOMPARE(report.end(), QString()); // asked once per take
}

// Nothing here needs widgets, so only a QCoreApplication is created.
QTEST_GUILESS_MAIN(TestLevelMeter)
#include "TestLevelMeter.moc"
