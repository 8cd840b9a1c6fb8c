// SPDX-License-Identifier: GPL-3.0-or-later
// Even loudness as the bird hears it: two phrases whose files lie 12 dB apart
// played by the real player on the private sound server, captured at its
// output.
#include "MainWindow.h"
#include "PhraseLoudness.h"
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

#include <cmath>
#include <sndfile.h>

namespace {
double rmsDb(const std::vector<float>& samples, qint64 from, qint64 to)
{
    double sum = 0;
    for (qint64 i = from; i < to; ++i)
        sum += double(samples[std::size_t(i)]) * samples[std::size_t(i)];
    return 10 * std::log10(sum / double(to - from));
}
} // namespace

class TestEvenLoudnessSound : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void phrasesTwelveDecibelsApartSoundAlike();

private:
    std::unique_ptr<PulseWaveAudio> m_audio;
};

void TestEvenLoudnessSound::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("no private sound server (run through ./test)");
    m_audio = std::make_unique<PulseWaveAudio>();
}

void TestEvenLoudnessSound::phrasesTwelveDecibelsApartSoundAlike()
{
    TestEnvironment env;
    QtTimeSource realTime;
    const QString loud = env.file(QStringLiteral("Loud.wav"));
    const QString soft = env.file(QStringLiteral("Soft.flac"));
    QVERIFY(WaveFixtures::writeTone(loud, 800, 997, 44100, 1, 0, 0, 0.5));
    QVERIFY(WaveFixtures::writeTone(soft, 800, 997, 48000, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0,
                                    0.125));
    PhraseSlots::write(env.settings, 1, QStringLiteral("Loud"), loud);
    PhraseSlots::write(env.settings, 2, QStringLiteral("Soft"), soft);
    AppContext context{env.settings, realTime,   *m_audio,  env.dialogs,   env.help,
                       env.launcher, env.screen, env.state, env.programDir};
    MainWindow window(context);
    window.show();
    auto* stop = window.findChild<QLabel*>(QStringLiteral("Image1"));
    auto* c1 = window.findChild<QPushButton*>(QStringLiteral("C1"));
    auto* c2 = window.findChild<QPushButton*>(QStringLiteral("C2"));

    // Each is measured when first played.
    QTest::mouseClick(c1, Qt::LeftButton);
    QTest::mouseClick(c2, Qt::LeftButton);
    QTRY_VERIFY(PhraseLoudness::stored(env.settings, 1) && PhraseLoudness::stored(env.settings, 2));
    QTest::mousePress(stop, Qt::LeftButton);
    QTest::mouseRelease(stop, Qt::LeftButton);
    QTest::qWait(300);

    SoundCapture capture;
    QVERIFY(capture.start());
    QTest::mouseClick(c1, Qt::LeftButton);
    QTest::qWait(1200);
    QTest::mouseClick(c2, Qt::LeftButton);
    QTest::qWait(1200);
    QTest::mousePress(stop, Qt::LeftButton);
    QTest::mouseRelease(stop, Qt::LeftButton);
    QTest::qWait(200);
    const std::vector<float> heard = capture.stop();

    const auto onsets = SoundCapture::onsets(heard, 0.02f);
    QVERIFY2(onsets.size() >= 2, QByteArray::number(qulonglong(onsets.size())));
    const qint64 ms = SoundCapture::Rate / 1000;
    const double first = rmsDb(heard, onsets[0] + 100 * ms, onsets[0] + 600 * ms);
    const double second = rmsDb(heard, onsets[1] + 100 * ms, onsets[1] + 600 * ms);
    qInfo("heard %.2f dB and %.2f dB RMS", first, second);
    QVERIFY2(std::abs(first - second) < 1.0,
             qPrintable(QStringLiteral("%1 dB apart").arg(first - second)));
    // Both at the target: a -20 LUFS sine has an RMS of -23 dBFS.
    QVERIFY2(std::abs(first + 23.0) < 1.0, qPrintable(QString::number(first)));
}

QTEST_MAIN(TestEvenLoudnessSound)
#include "TestEvenLoudnessSound.moc"
