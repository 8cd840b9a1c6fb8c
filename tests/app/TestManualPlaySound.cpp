// SPDX-License-Identifier: GPL-3.0-or-later
// Manual play as the bird hears it: the real player and timers on the
// private sound server, captured at the server's output.
#include "MainWindow.h"
#include "PhraseSlots.h"
#include "PulseWaveAudio.h"
#include "QtTimeSource.h"
#include "RepeatLoop.h"
#include "SoundCapture.h"
#include "TestEnvironment.h"
#include "WaveFixtures.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

class TestManualPlaySound : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void clickedPhraseRepeatsOnTimeUntilStopped();

private:
    std::unique_ptr<PulseWaveAudio> m_audio;
};

void TestManualPlaySound::initTestCase()
{
    // The whole class is skipped unless PULSE_SERVER names a sound server, so real playback never
    // runs against whatever server the desktop happens to use.
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("no private sound server (run through ./test)");
    m_audio = std::make_unique<PulseWaveAudio>();
}

void TestManualPlaySound::clickedPhraseRepeatsOnTimeUntilStopped()
{
    TestEnvironment env;
    QtTimeSource realTime;
    const QString hello = env.file(QStringLiteral("Hello.wav"));
    QVERIFY(WaveFixtures::writeTone(hello, 300, 880, 22050, 1, 0, 50));
    PhraseSlots::write(env.settings, 1, QStringLiteral("Hello"), hello);
    AppContext context = env.context(*m_audio, realTime);
    MainWindow window(context);
    window.show();

    SoundCapture capture;
    QVERIFY(capture.start());
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("C1")), Qt::LeftButton);
    // The captured intervals below expect 1350 ms per repeat: this 350 ms phrase length plus the
    // 1000 ms pause the loop starts with (TestRepeatLoop's zero-length slot repeats every 1000 ms
    // on the same default).
    QCOMPARE(window.repeatLoop().phraseLength(), 350);
    // 4 * 1350 + 200 = 5600 ms covers the onsets at 0, 1350, 2700, 4050 and 5400 with 200 ms to
    // spare, which is why at least five onsets are required below.
    QTest::qWait(4 * 1350 + 200);

    auto* stop = window.findChild<QLabel*>(QStringLiteral("Image1"));
    QTest::mousePress(stop, Qt::LeftButton);
    QTest::mouseRelease(stop, Qt::LeftButton);
    // A sample index into the capture stream, taken right after the stop; the silence check starts
    // 4800 samples (100 ms at 48 samples per ms) past it.
    const qint64 stoppedAt = static_cast<qint64>(capture.samples().size());
    QTest::qWait(1500);
    const std::vector<float> heard = capture.stop();

    const auto onsets = SoundCapture::onsets(heard);
    QVERIFY2(onsets.size() >= 5, QByteArray::number(qulonglong(onsets.size())));
    for (std::size_t i = 1; i < onsets.size(); ++i) {
        const qint64 interval = onsets[i] - onsets[i - 1];
        // Intervals are in samples: 1350 ms * 48 = 64800 samples between onsets, with a tolerance
        // of 48 samples, one millisecond.
        QVERIFY2(std::abs(interval - 1350 * 48) <= 48, QByteArray::number(interval));
    }
    // Silent from shortly after the stop button on: no further repeat.
    QCOMPARE(SoundCapture::peak(heard, stoppedAt + 4800, static_cast<qint64>(heard.size())), 0.0f);
}

QTEST_MAIN(TestManualPlaySound)
#include "TestManualPlaySound.moc"
