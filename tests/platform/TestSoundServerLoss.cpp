// SPDX-License-Identifier: GPL-3.0-or-later
// The sound path survives the world around it: a sound server of the test's
// own is restarted, or its default output changed, while a phrase repeats.
#include "PhraseSlots.h"
#include "PulseWaveAudio.h"
#include "QtTimeSource.h"
#include "RepeatLoop.h"
#include "SoundCapture.h"
#include "TestEnvironment.h"
#include "WaveDevice.h"
#include "WaveFixtures.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestSoundServerLoss : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void soundComesBackAfterTheServerRestarts();
    void soundFollowsANewDefaultOutput();
    void aFrozenServerHoldsNothingUp();
    void soundStartsWhenAServerAppears();

private:
    bool startServer();
    bool stopServer();
    bool pactl(const QStringList& arguments);
    // Milliseconds until the first sound on `source`, or -1 within `ms`.
    qint64 msUntilSound(const QString& source, int ms);
    QProcessEnvironment serverEnvironment() const;

    QTemporaryDir m_dir;
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<PulseWaveAudio> m_audio;
    std::unique_ptr<RepeatLoop> m_loop;
    QtTimeSource m_time;
};

QProcessEnvironment TestSoundServerLoss::serverEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + m_dir.filePath("native"));
    return env;
}

bool TestSoundServerLoss::startServer()
{
    QProcess server;
    server.setProcessEnvironment(serverEnvironment());
    server.start(QStringLiteral("pulseaudio"),
                 {QStringLiteral("--daemonize=yes"), QStringLiteral("--exit-idle-time=-1"),
                  QStringLiteral("-n"), QStringLiteral("--use-pid-file=yes"),
                  QStringLiteral("--disallow-exit"), QStringLiteral("--log-target=stderr"),
                  QStringLiteral("-L"),
                  QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1")
                      .arg(m_dir.filePath(QStringLiteral("native"))),
                  QStringLiteral("-L"),
                  QStringLiteral("module-null-sink sink_name=nullsink rate=48000")});
    return server.waitForFinished(10000) && server.exitCode() == 0 &&
           pactl({QStringLiteral("set-default-sink"), QStringLiteral("nullsink")});
}

bool TestSoundServerLoss::stopServer()
{
    QProcess kill;
    kill.setProcessEnvironment(serverEnvironment());
    kill.start(QStringLiteral("pulseaudio"), {QStringLiteral("--kill")});
    return kill.waitForFinished(10000);
}

bool TestSoundServerLoss::pactl(const QStringList& arguments)
{
    QProcess p;
    p.setProcessEnvironment(serverEnvironment());
    p.start(QStringLiteral("pactl"), arguments);
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

qint64 TestSoundServerLoss::msUntilSound(const QString& source, int ms)
{
    SoundCapture capture;
    if (!capture.start(source))
        return -1;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QTest::qWait(50);
        const auto& heard = capture.samples();
        if (SoundCapture::peak(heard, 0, static_cast<qint64>(heard.size())) > 0.2f) {
            capture.stop();
            return clock.elapsed();
        }
    }
    capture.stop();
    return -1;
}

void TestSoundServerLoss::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
        QSKIP("no pulseaudio to run a server of the test's own");
    QVERIFY(startServer());
    // This process and everything it starts talk to the test's own server.
    qputenv("PULSE_SERVER", serverEnvironment().value(QStringLiteral("PULSE_SERVER")).toUtf8());
    m_env = std::make_unique<TestEnvironment>();
    const QString phrase = m_env->file(QStringLiteral("Hello.wav"));
    QVERIFY(WaveFixtures::writeTone(phrase, 300, 700, 44100, 1, 0, 20));
    PhraseSlots::write(m_env->settings, 1, QStringLiteral("Hello"), phrase);
    m_audio = std::make_unique<PulseWaveAudio>();
    m_loop = std::make_unique<RepeatLoop>(*m_audio, m_time, m_env->settings);
    m_loop->setPause(200);
    // Asked for before the connection is made: it sounds once it is.
    m_loop->play(1, RepeatLoop::Source::Hand);
    QVERIFY2(msUntilSound(QStringLiteral("nullsink.monitor"), 2000) >= 0, "no sound at all");
}

void TestSoundServerLoss::cleanupTestCase()
{
    if (m_loop)
        m_loop->release(RepeatLoop::StopReason::User);
    m_loop.reset();
    m_audio.reset();
    stopServer();
}

void TestSoundServerLoss::soundComesBackAfterTheServerRestarts()
{
    QVERIFY(stopServer());
    QTest::qWait(300);
    QVERIFY(startServer());
    const qint64 ms = msUntilSound(QStringLiteral("nullsink.monitor"), 6000);
    QVERIFY2(ms >= 0 && ms <= 5000, QByteArray::number(ms));
}

void TestSoundServerLoss::soundFollowsANewDefaultOutput()
{
    QVERIFY(pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                   QStringLiteral("sink_name=other"), QStringLiteral("rate=48000")}));
    QVERIFY(pactl({QStringLiteral("set-default-sink"), QStringLiteral("other")}));
    const qint64 ms = msUntilSound(QStringLiteral("other.monitor"), 6000);
    QVERIFY2(ms >= 0 && ms <= 5000, QByteArray::number(ms));
}

void TestSoundServerLoss::aFrozenServerHoldsNothingUp()
{
    // A server that accepts the connection and then never answers: making
    // the sound objects, playing and ending must not wait for it (libpulse
    // would wait 30 s for its connection to time out).
    QFile pidFile(m_dir.filePath(QStringLiteral("pulse/pid")));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const auto pid = static_cast<pid_t>(pidFile.readAll().trimmed().toLongLong());
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    QElapsedTimer clock;
    clock.start();
    {
        PulseWaveAudio audio;
        auto device = audio.createDevice();
        device->setDeviceType(QStringLiteral("WaveAudio"));
        device->setFileName(m_env->file(QStringLiteral("Hello.wav")));
        device->command(QStringLiteral("Open"));
        device->command(QStringLiteral("play"));
        QCOMPARE(device->length(), 320);
        device->command(QStringLiteral("close"));
    }
    const qint64 ms = clock.elapsed();
    ::kill(pid, SIGCONT);
    QVERIFY2(ms < 1000, QByteArray::number(ms));
}

void TestSoundServerLoss::soundStartsWhenAServerAppears()
{
    // Started with no server at all: every connection attempt fails at once
    // until one is there.
    m_loop->release(RepeatLoop::StopReason::User);
    QVERIFY(stopServer());
    PulseWaveAudio audio;
    RepeatLoop loop(audio, m_time, m_env->settings);
    loop.setPause(200);
    loop.play(1, RepeatLoop::Source::Hand);
    QTest::qWait(1500); // room for the first attempts to fail
    QVERIFY(startServer());
    const qint64 ms = msUntilSound(QStringLiteral("nullsink.monitor"), 6000);
    loop.release(RepeatLoop::StopReason::User);
    QVERIFY2(ms >= 0 && ms <= 5000, QByteArray::number(ms));
}

QTEST_MAIN(TestSoundServerLoss)
#include "TestSoundServerLoss.moc"
