// SPDX-License-Identifier: GPL-3.0-or-later
// The input level as the private sound server's microphone delivers it: a
// tone played into the microphone feed moves it; a full-scale one clips.
#include "PulseConnection.h"
#include "PulseInputLevels.h"
#include "WaveFixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

class TestInputLevelsSound : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void toneIsHeardAtItsLevel_data();
    void toneIsHeardAtItsLevel();

private:
    QTemporaryDir m_dir;
};

void TestInputLevelsSound::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("no private sound server (run through ./test)");
}

void TestInputLevelsSound::toneIsHeardAtItsLevel_data()
{
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<bool>("clipped");
    QTest::newRow("-12 dBFS") << 0.25 << false;
    QTest::newRow("full scale") << 1.0 << true;
}

void TestInputLevelsSound::toneIsHeardAtItsLevel()
{
    QFETCH(double, amplitude);
    QFETCH(bool, clipped);
    const QString tone = m_dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(WaveFixtures::writeTone(tone, 1500, 1000, 48000, 1, 0, 0, amplitude));
    PulseConnection connection;
    PulseInputLevels levels(connection);
    levels.start();
    // Before the tone: the microphone is open and silent.
    long long silentFrames = 0;
    QTRY_VERIFY((silentFrames += levels.take().frames) > 0);
    // Played alongside, as a voice into the microphone.
    QProcess player;
    player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("micsink"), tone});
    QVERIFY(player.waitForStarted());
    LevelBlock loudest;
    bool anyClipped = false;
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(50);
        const LevelBlock block = levels.take();
        // The block wholly inside the tone.
        if (block.rms > loudest.rms)
            loudest = block;
        anyClipped = anyClipped || block.clipped;
    }
    levels.stop();
    player.waitForFinished();
    QCOMPARE(player.exitCode(), 0);
    const double peakDb = 20 * std::log10(loudest.peak);
    const double rmsDb = 20 * std::log10(loudest.rms);
    qInfo("peak %.2f dBFS, RMS %.2f dBFS over %lld frames", peakDb, rmsDb, loudest.frames);
    QVERIFY2(std::abs(peakDb - 20 * std::log10(amplitude)) < 0.5,
             qPrintable(QString::number(peakDb)));
    QVERIFY2(std::abs(rmsDb - (20 * std::log10(amplitude) - 3.01)) < 0.5,
             qPrintable(QString::number(rmsDb)));
    QCOMPARE(anyClipped, clipped);
}

QTEST_GUILESS_MAIN(TestInputLevelsSound)
#include "TestInputLevelsSound.moc"
