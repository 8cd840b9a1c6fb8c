// SPDX-License-Identifier: GPL-3.0-or-later
// Even loudness as the bird hears it: phrases played by the real player on
// the private sound server, captured at its output.
#include "EvenLoudness.h"
#include "MainWindow.h"
#include "PhraseLoudness.h"
#include "PhraseSlots.h"
#include "PulseWaveAudio.h"
#include "QtTimeSource.h"
#include "RepeatLoop.h"
#include "SoundCapture.h"
#include "TestEnvironment.h"
#include "WaveFixtures.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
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

// The level of each sound heard, in dB RMS over its steady middle (the
// phrases of these tests are 400 ms tones); NaN for a sound whose level
// changes within it.
std::vector<double> levelsOf(const std::vector<float>& heard)
{
    const qint64 ms = SoundCapture::Rate / 1000;
    std::vector<double> levels;
    for (const qint64 onset : SoundCapture::onsets(heard, 0.02f)) {
        if (onset + 350 * ms > qint64(heard.size()))
            continue;
        const double first = rmsDb(heard, onset + 50 * ms, onset + 200 * ms);
        const double second = rmsDb(heard, onset + 200 * ms, onset + 350 * ms);
        levels.push_back(std::abs(first - second) < 0.2 ? (first + second) / 2 : std::nan(""));
    }
    return levels;
}

QString listed(const std::vector<double>& levels)
{
    QStringList texts;
    for (const double level : levels)
        texts << QString::number(level, 'f', 2);
    return texts.join(QStringLiteral(", ")) + QStringLiteral(" dB");
}
} // namespace

class TestEvenLoudnessSound : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void phrasesTwelveDecibelsApartSoundAlike();
    void anUnmeasuredPhraseIsEvenFromItsSecondRepetition();
    void aVolumeChangeIsHeardAtTheNextRepetition();

private:
    // Clicks phrase button `slot` and captures about three repetitions
    // (400 ms each, 1 s apart); `whileFirstSounds` runs once the first is
    // heard.
    std::vector<float> clickAndHear(MainWindow& window, int slot,
                                    const std::function<void()>& whileFirstSounds = {});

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
    AppContext context = env.context(*m_audio, realTime);
    MainWindow window(context);
    window.show();
    auto* stop = window.findChild<QLabel*>(QStringLiteral("Image1"));
    auto* c1 = window.findChild<QPushButton*>(QStringLiteral("C1"));
    auto* c2 = window.findChild<QPushButton*>(QStringLiteral("C2"));

    // Each is measured when first played.
    QTest::mouseClick(c1, Qt::LeftButton);
    QTest::mouseClick(c2, Qt::LeftButton);
    QTRY_VERIFY(PhraseLoudness::stored(env.settings, env.data, 1) &&
                PhraseLoudness::stored(env.settings, env.data, 2));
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

std::vector<float>
TestEvenLoudnessSound::clickAndHear(MainWindow& window, int slot,
                                    const std::function<void()>& whileFirstSounds)
{
    SoundCapture capture;
    if (!capture.start())
        return {};
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("C%1").arg(slot)),
                      Qt::LeftButton);
    if (whileFirstSounds) {
        QElapsedTimer waited;
        waited.start();
        while (SoundCapture::onsets(capture.samples(), 0.02f).empty() && waited.elapsed() < 1000)
            QTest::qWait(5);
        whileFirstSounds();
    }
    QTest::qWait(3 * 1400);
    auto* stop = window.findChild<QLabel*>(QStringLiteral("Image1"));
    QTest::mousePress(stop, Qt::LeftButton);
    QTest::mouseRelease(stop, Qt::LeftButton);
    QTest::qWait(200);
    return capture.stop();
}

void TestEvenLoudnessSound::anUnmeasuredPhraseIsEvenFromItsSecondRepetition()
{
    // A -6 dBFS tone that was never measured (a phrase set before even
    // loudness, or changed on disk): measured at its first click, and from
    // the next repetition on at the target, 14 dB down, not only from the
    // next click.
    TestEnvironment env;
    QtTimeSource realTime;
    const QString loud = env.file(QStringLiteral("Loud.wav"));
    QVERIFY(WaveFixtures::writeTone(loud, 400, 997, 48000, 1, 0, 0, 0.5));
    PhraseSlots::write(env.settings, 1, QStringLiteral("Loud"), loud);
    AppContext context = env.context(*m_audio, realTime);
    MainWindow window(context);
    window.show();

    const std::vector<double> levels = levelsOf(clickAndHear(window, 1));
    qInfo("heard %s", qPrintable(listed(levels)));
    QVERIFY(PhraseLoudness::stored(env.settings, env.data, 1));
    QVERIFY2(levels.size() >= 3, qPrintable(listed(levels)));
    // The first sounds whole at one level: as the file is (a sine at -6
    // dBFS has an RMS of -9), or already evened when the measurement came
    // before its first frame was fixed (PipeWire's first sound comes later).
    QVERIFY2(std::abs(levels[0] + 9.0) < 1.0 || std::abs(levels[0] + 23.0) < 1.0,
             qPrintable(listed(levels)));
    // Then at the target, as a phrase measured before: -20 LUFS, -23 dB RMS.
    for (std::size_t i = 1; i < levels.size(); ++i)
        QVERIFY2(std::abs(levels[i] + 23.0) < 1.0, qPrintable(listed(levels)));
}

void TestEvenLoudnessSound::aVolumeChangeIsHeardAtTheNextRepetition()
{
    TestEnvironment env;
    QtTimeSource realTime;
    const QString tone = env.file(QStringLiteral("Tone.wav"));
    QVERIFY(WaveFixtures::writeTone(tone, 400, 997, 48000, 1, 0, 0, 0.5));
    PhraseSlots::write(env.settings, 1, QStringLiteral("Tone"), tone);
    // Measured before: 14 dB down to the target.
    QVERIFY(PhraseLoudness::store(env.data, 1, tone, PhraseLoudness::stampOf(tone),
                                  Loudness{-6.0, -6.0}));
    AppContext context = env.context(*m_audio, realTime);
    MainWindow window(context);
    window.show();

    // "Softer" twice from the button's menu while the first repetition
    // sounds: the second is 6 dB down.
    const std::vector<double> levels = levelsOf(clickAndHear(window, 1, [&] {
        std::unique_ptr<QMenu> menu(window.evenLoudness().volumeMenu(1, &window));
        for (QAction* action : menu->actions()) {
            if (action->text() == QLatin1String("Softer")) {
                action->trigger();
                action->trigger();
            }
        }
    }));
    qInfo("heard %s", qPrintable(listed(levels)));
    QCOMPARE(PhraseLoudness::volume(env.settings, 1), -6);
    QVERIFY2(levels.size() >= 3, qPrintable(listed(levels)));
    QVERIFY2(std::abs(levels[0] + 23.0) < 1.0, qPrintable(listed(levels)));
    for (std::size_t i = 1; i < levels.size(); ++i)
        QVERIFY2(std::abs(levels[i] + 29.0) < 1.0, qPrintable(listed(levels)));
}

QTEST_MAIN(TestEvenLoudnessSound)
#include "TestEvenLoudnessSound.moc"
