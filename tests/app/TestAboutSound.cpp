// SPDX-License-Identifier: GPL-3.0-or-later
// The about box's jingle as the user hears it: the real sound facility on
// the private sound server, captured at the server's output.
#include "AboutBox.h"
#include "AboutSounds.h"
#include "PulseWaveAudio.h"
#include "SoundCapture.h"
#include "TestEnvironment.h"

#include <QPushButton>
#include <QtTest>

class TestAboutSound : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void jingleRepeatsUntilOkThenSilence();

private:
    std::unique_ptr<PulseWaveAudio> m_audio;
};

void TestAboutSound::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("no private sound server (run through ./test)");
    m_audio = std::make_unique<PulseWaveAudio>();
}

void TestAboutSound::jingleRepeatsUntilOkThenSilence()
{
    TestEnvironment env;
    AboutSounds::installMissing(env.programDir);
    AppContext context = env.context(m_audio.get());
    AboutBox box(context);

    SoundCapture capture;
    QVERIFY(capture.start());
    QTest::qWait(300);
    const qint64 shownAt = static_cast<qint64>(capture.samples().size());
    box.show();
    // The jingle is 1.14 s long: three passes and the start of a fourth.
    QTest::qWait(3600);
    box.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    const qint64 okAt = static_cast<qint64>(capture.samples().size());
    QTest::qWait(1500);
    const std::vector<float> heard = capture.stop();

    const auto onsets = SoundCapture::onsets(heard, 0.05f, 150);
    QVERIFY2(onsets.size() >= 3, QByteArray::number(qulonglong(onsets.size())));
    QVERIFY2(onsets.front() >= shownAt && onsets.front() - shownAt < 200 * 48,
             QByteArray::number(onsets.front() - shownAt));
    // Each pass follows the last at the jingle's length. The mixer places
    // them exactly; a loaded machine may stretch the stream by an underrun.
    for (std::size_t i = 1; i < onsets.size(); ++i) {
        const qint64 interval = onsets[i] - onsets[i - 1];
        qInfo("pass %d after %.1f ms", int(i), interval / 48.0);
        QVERIFY2(std::abs(interval - 1140 * 48) <= 200 * 48, QByteArray::number(interval));
    }
    // Nothing after OK but the blank, which is silence.
    QCOMPARE(SoundCapture::peak(heard, okAt + 4800, static_cast<qint64>(heard.size())), 0.0f);
}

QTEST_MAIN(TestAboutSound)
#include "TestAboutSound.moc"
