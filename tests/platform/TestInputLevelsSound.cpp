// SPDX-License-Identifier: GPL-3.0-or-later
// The input level as the private sound server's microphone delivers it: a
// tone played into the microphone feed moves it; a full-scale one clips. The
// meter and a recording hear the input through one stream, and a take made
// while the meter runs holds its sound to its last moment.
#include "InputRecorder.h"
#include "InputTap.h"
#include "PulseConnection.h"
#include "PulseInputLevels.h"
#include "SoundCapture.h"
#include "WaveFixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {
// Played as a voice into the microphone.
bool speak(QProcess& player, const QString& file)
{
    player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("micsink"), file});
    return player.waitForStarted();
}

// The input's streams of this program on the server.
int inputStreams()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("source-outputs")});
    if (!pactl.waitForFinished())
        return -1;
    return QString::fromUtf8(pactl.readAllStandardOutput())
        .count(QStringLiteral("media.name = \"Input\""));
}

// The meter on a connection of its own, as the recorder's window has it.
struct Meter {
    PulseConnection connection;
    InputTap input{connection};
    PulseInputLevels levels{connection, input};
};
} // namespace

class TestInputLevelsSound : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void toneIsHeardAtItsLevel_data();
    void toneIsHeardAtItsLevel();
    void aTakeBesideTheMeterHoldsItsSoundToTheEnd();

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
    Meter meter;
    PulseInputLevels& levels = meter.levels;
    levels.start();
    // Before the tone: the microphone is open and silent.
    long long silentFrames = 0;
    QTRY_VERIFY((silentFrames += levels.take().frames) > 0);
    QProcess player;
    QVERIFY(speak(player, tone));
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

void TestInputLevelsSound::aTakeBesideTheMeterHoldsItsSoundToTheEnd()
{
    const QString tone = m_dir.filePath(QStringLiteral("long.wav"));
    QVERIFY(WaveFixtures::writeTone(tone, 4000, 500, 48000, 1, 0, 0, 0.5));
    QProcess player;
    QVERIFY(speak(player, tone));
    Meter meter;
    PulseInputLevels& levels = meter.levels;
    levels.start();
    long long frames = 0;
    QTRY_VERIFY((frames += levels.take().frames) > 0);
    QTest::qWait(300);

    InputRecorder recorder(meter.connection, meter.input);
    QVERIFY(recorder.start());
    QTest::qWait(400);
    QCOMPARE(inputStreams(), 1);
    QTest::qWait(1100);
    recorder.stop();
    QVERIFY(levels.take().frames > 0);
    levels.stop();
    QTRY_COMPARE(inputStreams(), 0);
    player.kill();
    player.waitForFinished();

    QVERIFY(recorder.rate() > 0);
    std::vector<float> take(recorder.samples().size());
    for (std::size_t i = 0; i < take.size(); ++i)
        take[i] = recorder.samples()[i] / 32768.0f;
    const auto size = static_cast<qint64>(take.size());
    const double seconds = double(size) / recorder.rate();
    QVERIFY2(std::abs(seconds - 1.5) < 0.1, qPrintable(QString::number(seconds)));
    // Sound from the first moment to the last: nothing from before Record
    // pushed it along, nothing still on its way at Stop left a silent end.
    const qint64 tenth = recorder.rate() / 10;
    QVERIFY(SoundCapture::peak(take, 0, tenth) > 0.3f);
    QVERIFY(SoundCapture::peak(take, size - tenth, size) > 0.3f);
}

QTEST_GUILESS_MAIN(TestInputLevelsSound)
#include "TestInputLevelsSound.moc"
