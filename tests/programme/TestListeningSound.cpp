// SPDX-License-Identifier: GPL-3.0-or-later
#include "BirdListener.h"
#include "ClipStore.h"
#include "ListeningAudio.h"
#include "MadeUpPhrases.h"
#include "PulseWaveAudio.h"
#include "QtTimeSource.h"
#include "SoundCapture.h"
#include "WaveFixtures.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <random>

using namespace MadeUpPhrases;

namespace {

// The server's record streams that Parlavo's listening opened.
int listeningStreams()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("source-outputs")});
    pactl.waitForFinished(5000);
    return QString::fromUtf8(pactl.readAllStandardOutput())
        .count(QStringLiteral("media.name = \"Listening\""));
}

} // namespace

// Listening through the private sound server: what is played into its
// microphone comes back as a named attempt with its clip, and a closed
// microphone leaves no record stream at the server.
class TestListeningSound : public QObject {
    Q_OBJECT
private slots:
    void aPhraseSaidIntoTheMicrophoneIsHeardAndKept();
};

void TestListeningSound::aPhraseSaidIntoTheMicrophoneIsHeardAndKept()
{
    QTemporaryDir dir;
    const QString phrase = dir.filePath(QStringLiteral("Hello.wav"));
    std::vector<float> hello = render(Hello, 0, 1, 0);
    QVERIFY(WaveFixtures::writeSamples(phrase, {hello.begin() + Lead, hello.end()}, Rate));
    // The room: a steady hiss for as long as the test listens.
    std::vector<float> hiss(12 * Rate);
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 0.003f);
    for (float& s : hiss)
        s = noise(random);
    const QString room = dir.filePath(QStringLiteral("room.wav"));
    QVERIFY(WaveFixtures::writeSamples(room, hiss, Rate));
    const QString said = dir.filePath(QStringLiteral("said.wav"));
    std::vector<float> up = render(Hello, 5, 1.1, 0);
    up.insert(up.end(), Rate, 0.0f);
    QVERIFY(WaveFixtures::writeSamples(said, up, Rate));

    PulseWaveAudio audio;
    ListeningAudio* listening = audio.listening();
    QVERIFY(listening);
    QCOMPARE(listeningStreams(), 0);
    // The room is heard before the microphone opens, as a real one always is.
    QProcess roomNoise;
    roomNoise.start(QStringLiteral("paplay"),
                    {QStringLiteral("-d"), QStringLiteral("micsink"), room});
    QVERIFY(roomNoise.waitForStarted());
    ClipStore clips(dir.filePath(QStringLiteral("heard")));
    QtTimeSource time;
    BirdListener listener(*listening, clips, time);
    listener.setPhrases({{QStringLiteral("Hello"), phrase}});
    QSignalSpy heard(&listener, &BirdListener::heard);
    listener.setListening(true);
    QTRY_COMPARE_WITH_TIMEOUT(listeningStreams(), 1, 10000);
    QTest::qWait(2000); // the room's floor is learnt before the bird speaks
    QVERIFY(SoundCapture::playIntoMicrophone(said));
    QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, 10000);
    const auto attempt = heard.first().first().value<Journal::HeardAttempt>();
    QCOMPARE(attempt.phrase, QStringLiteral("Hello"));
    const qint64 saidMs = qint64(up.size() - Lead - Rate) * 1000 / Rate;
    QVERIFY2(qAbs(attempt.lengthMs - saidMs) <= 150,
             qPrintable(QStringLiteral("%1 ms heard of %2").arg(attempt.lengthMs).arg(saidMs)));
    int rate = 0;
    const std::vector<float> clip = WaveFixtures::readMono(attempt.clip, &rate);
    QCOMPARE(rate, Rate);
    QVERIFY(!clip.empty());
    QCOMPARE(QFileInfo(attempt.clip).size(), attempt.clipBytes);

    listener.setListening(false);
    QTRY_COMPARE_WITH_TIMEOUT(listeningStreams(), 0, 5000);
    roomNoise.kill();
    roomNoise.waitForFinished();
}

QTEST_GUILESS_MAIN(TestListeningSound)
#include "TestListeningSound.moc"
