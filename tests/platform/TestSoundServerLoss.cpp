// SPDX-License-Identifier: GPL-3.0-or-later
// The sound path survives the world around it: a sound server of the test's
// own is restarted, or its default output or input changed, while a phrase
// repeats or a recording runs.
#include "InputLevels.h"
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

#include <cmath>
#include <csignal>

// Runs a private pulseaudio daemon in the temporary directory and shares it, the audio backend and
// one RepeatLoop across slots in their declared order. initTestCase leaves phrase 1 repeating on
// the null sink `nullsink`, and each slot then restarts, freezes or reconfigures the server,
// listening on a monitor source or reading back a take.
class TestSoundServerLoss : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void soundComesBackAfterTheServerRestarts();
    void recordingComesBackAfterTheServerRestarts_data();
    void recordingComesBackAfterTheServerRestarts();
    void soundFollowsANewDefaultOutput();
    void recordingFollowsANewDefaultInput();
    void aFrozenServerHoldsNothingUp();
    void aFrozenServerHoldsNoRecordingUp();
    void soundStartsWhenAServerAppears();

private:
    bool startServer();
    bool stopServer();
    bool pactl(const QStringList& arguments);
    // Milliseconds until the first sound on `source`, or -1 within `ms`.
    qint64 msUntilSound(const QString& source, int ms);
    // Points the runtime directory, HOME and PULSE_SERVER into the temporary directory, so the
    // server and its clients use the test's socket and never a user's session.
    QProcessEnvironment serverEnvironment() const;
    // Reads the daemon's pid file; 0 when the file cannot be opened.
    pid_t serverPid();
    // Plays `path` into the microphone feed `sink` without waiting for its end.
    bool feed(QProcess& player, const QString& sink, const QString& path);

    QTemporaryDir m_dir;
    // Keeps the microphone feed's null sink running in small blocks, as a
    // sound card's input runs (idle, it sleeps through long ones).
    QProcess m_micReader;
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
    // The socket path is the same one the native-protocol module is loaded with in startServer.
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + m_dir.filePath("native"));
    return env;
}

bool TestSoundServerLoss::startServer()
{
    QProcess server;
    server.setProcessEnvironment(serverEnvironment());
    // The daemon forks and the starting process exits, so waiting for it means the server is up.
    // `-n` skips the default configuration. `nullsink` plays output, and the mono `micsink`
    // monitor is remapped into the source `mic`, which acts as the microphone.
    server.start(
        QStringLiteral("pulseaudio"),
        {QStringLiteral("--daemonize=yes"), QStringLiteral("--exit-idle-time=-1"),
         QStringLiteral("-n"), QStringLiteral("--use-pid-file=yes"),
         QStringLiteral("--disallow-exit"), QStringLiteral("--log-target=stderr"),
         QStringLiteral("-L"),
         QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1")
             .arg(m_dir.filePath(QStringLiteral("native"))),
         QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=nullsink rate=48000"),
         QStringLiteral("-L"),
         QStringLiteral("module-null-sink sink_name=micsink channels=1 rate=48000"),
         QStringLiteral("-L"),
         QStringLiteral("module-remap-source master=micsink.monitor source_name=mic channels=1")});
    // A failed start, a non-zero exit or either default left unset counts as failure.
    if (!server.waitForFinished(10000) || server.exitCode() != 0 ||
        !pactl({QStringLiteral("set-default-sink"), QStringLiteral("nullsink")}) ||
        !pactl({QStringLiteral("set-default-source"), QStringLiteral("mic")}))
        return false;
    // Any earlier reader belonged to the previous server, so it is ended before a new one is
    // started against this server.
    m_micReader.kill();
    m_micReader.waitForFinished();
    m_micReader.setProcessEnvironment(serverEnvironment());
    m_micReader.setStandardOutputFile(QProcess::nullDevice());
    // Records micsink.monitor with 10 ms latency and throws the data away, only to keep the sink
    // running in small blocks.
    m_micReader.start(QStringLiteral("parec"),
                      {QStringLiteral("--latency-msec=10"), QStringLiteral("-d"),
                       QStringLiteral("micsink.monitor")});
    return m_micReader.waitForStarted(5000);
}

pid_t TestSoundServerLoss::serverPid()
{
    // With --use-pid-file, the daemon writes its pid under pulse/ in XDG_RUNTIME_DIR, which is the
    // temporary directory here.
    QFile pidFile(m_dir.filePath(QStringLiteral("pulse/pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    // Contents that do not parse give 0, the same as no file.
    return static_cast<pid_t>(pidFile.readAll().trimmed().toLongLong());
}

bool TestSoundServerLoss::feed(QProcess& player, const QString& sink, const QString& path)
{
    player.setProcessEnvironment(serverEnvironment());
    player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), sink, path});
    return player.waitForStarted(5000);
}

bool TestSoundServerLoss::stopServer()
{
    QProcess kill;
    kill.setProcessEnvironment(serverEnvironment());
    // Success means only that `pulseaudio --kill` finished within 10 s; its exit code is not
    // checked.
    kill.start(QStringLiteral("pulseaudio"), {QStringLiteral("--kill")});
    return kill.waitForFinished(10000);
}

bool TestSoundServerLoss::pactl(const QStringList& arguments)
{
    QProcess p;
    p.setProcessEnvironment(serverEnvironment());
    p.start(QStringLiteral("pactl"), arguments);
    // False on timeout or on a non-zero exit.
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

qint64 TestSoundServerLoss::msUntilSound(const QString& source, int ms)
{
    // A fresh capture each call, so only sound heard after the call counts.
    SoundCapture capture;
    if (!capture.start(source))
        return -1;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        // qWait runs the event loop, which lets the capture gather samples in the meantime.
        QTest::qWait(50);
        const auto& heard = capture.samples();
        // The peak is taken over everything captured so far; anything above 0.2 counts as sound.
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
    // Without the executable, every slot is skipped along with this one.
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
        QSKIP("no pulseaudio to run a server of the test's own");
    QVERIFY(startServer());
    // This process and everything it starts talk to the test's own server.
    qputenv("PULSE_SERVER", serverEnvironment().value(QStringLiteral("PULSE_SERVER")).toUtf8());
    m_env = std::make_unique<TestEnvironment>();
    const QString phrase = m_env->file(QStringLiteral("Hello.wav"));
    // The phrase is 300 ms of 700 Hz mono at 44100 Hz. Its length as the device reads it is
    // checked as 320 ms in aFrozenServerHoldsNothingUp.
    QVERIFY(WaveFixtures::writeTone(phrase, 300, 700, 44100, 1, 0, 20));
    // Eight seconds of 750 Hz, longer than any slot feeds it, so the microphone hears tone for the
    // whole wait.
    QVERIFY(WaveFixtures::writeTone(m_env->file(QStringLiteral("spoken.wav")), 8000, 750, 48000));
    PhraseSlots::write(m_env->settings, 1, QStringLiteral("Hello"), phrase);
    m_audio = std::make_unique<PulseWaveAudio>();
    m_loop = std::make_unique<RepeatLoop>(*m_audio, m_time, m_env->settings);
    // A 200 ms pause between repeats keeps sound reaching the sink often enough for the time
    // limits.
    m_loop->setPause(200);
    // Asked for before the connection is made: it sounds once it is.
    m_loop->play(1, RepeatLoop::Source::Hand);
    QVERIFY2(msUntilSound(QStringLiteral("nullsink.monitor"), 2000) >= 0, "no sound at all");
}

void TestSoundServerLoss::cleanupTestCase()
{
    // The loop refers to the audio backend, so it is released and destroyed before the backend,
    // and both before the server is stopped.
    if (m_loop)
        m_loop->release(RepeatLoop::StopReason::User);
    m_loop.reset();
    m_audio.reset();
    stopServer();
    m_micReader.kill();
    m_micReader.waitForFinished();
}

void TestSoundServerLoss::soundComesBackAfterTheServerRestarts()
{
    // The phrase from initTestCase is still repeating, so sound must come back on its own within 5
    // s.
    QVERIFY(stopServer());
    QTest::qWait(300);
    QVERIFY(startServer());
    const qint64 ms = msUntilSound(QStringLiteral("nullsink.monitor"), 6000);
    QVERIFY2(ms >= 0 && ms <= 5000, QByteArray::number(ms));
}

namespace {
// Where a recording first holds sound from `fromMs` on, in milliseconds of
// the take; -1 when it never does.
qint64 firstSoundMs(const std::vector<float>& recorded, int rate, qint64 fromMs)
{
    // Converts the start time into a sample index, for example 1500 ms at 48000 Hz is index 72000.
    // The match is converted back to milliseconds of the take.
    for (auto i = static_cast<std::size_t>(fromMs * rate / 1000); i < recorded.size(); ++i) {
        if (std::fabs(recorded[i]) > 0.2f)
            return static_cast<qint64>(i) * 1000 / rate;
    }
    return -1;
}
} // namespace

void TestSoundServerLoss::recordingComesBackAfterTheServerRestarts_data()
{
    QTest::addColumn<bool>("recordingBefore");
    QTest::addColumn<bool>("meter");
    QTest::newRow("a take running across the restart goes on") << true << false;
    QTest::newRow("Record pressed as the server comes back records") << false << false;
    // As in the recorder's window, where the meter hears the same input.
    QTest::newRow("a take beside the meter goes on, and the meter with it") << true << true;
}

void TestSoundServerLoss::recordingComesBackAfterTheServerRestarts()
{
    QFETCH(bool, recordingBefore);
    QFETCH(bool, meter);
    const QString take = m_env->file(QStringLiteral("take.wav"));
    QFile::remove(take);
    std::unique_ptr<InputLevels> levels;
    if (meter) {
        levels = m_audio->createInputLevels();
        levels->start();
    }
    auto recorder = m_audio->createDevice();
    recorder->openWaveFile(take);
    QElapsedTimer clock;
    // In the running-take rows, recording starts 500 ms before the server goes away. Otherwise
    // Record is pressed once the new server is up.
    if (recordingBefore) {
        recorder->command(QStringLiteral("record"));
        clock.start();
        QTest::qWait(500);
    }
    QVERIFY(stopServer());
    QTest::qWait(300);
    QVERIFY(startServer());
    if (!recordingBefore) {
        recorder->command(QStringLiteral("record"));
        clock.start();
    }
    // The point in the take where the server is back. It is near 0 when recording started after
    // the restart.
    const qint64 restartedMs = clock.elapsed();
    // The microphone hears a tone from the moment the new server is there.
    QProcess player;
    QVERIFY(feed(player, QStringLiteral("micsink"), m_env->file(QStringLiteral("spoken.wav"))));
    QTest::qWait(5000);
    if (levels) {
        // The first take() empties what the meter has gathered, so the second shows only the last
        // 200 ms of tone.
        levels->take();
        QTest::qWait(200);
        QVERIFY(levels->take().peak > 0.4f);
    }
    const qint64 ranMs = clock.elapsed();
    recorder->command(QStringLiteral("stop"));
    recorder->command(QStringLiteral("save"));
    QVERIFY(recorder->lastCommandSucceeded());
    recorder->command(QStringLiteral("close"));
    player.kill();
    player.waitForFinished();

    int rate = 0;
    const std::vector<float> recorded = WaveFixtures::readMono(take, &rate);
    QVERIFY(rate > 0);
    // As long as the take ran, the time without a server included.
    const qint64 heldMs = static_cast<qint64>(recorded.size()) * 1000 / rate;
    QVERIFY2(std::abs(heldMs - ranMs) <= 30,
             qPrintable(QStringLiteral("%1 ms held of %2 ms").arg(heldMs).arg(ranMs)));
    const qint64 heardMs = firstSoundMs(recorded, rate, restartedMs);
    QVERIFY2(heardMs >= 0, "nothing recorded after the restart");
    qInfo("recording again %lld ms after the server was back", heardMs - restartedMs);
    // Sound must reach the take within 5 s of the server's return.
    QVERIFY2(heardMs - restartedMs <= 5000, QByteArray::number(heardMs - restartedMs));
}

void TestSoundServerLoss::soundFollowsANewDefaultOutput()
{
    // A second null sink is made the default. The loop that is still repeating must move to it;
    // the module stays loaded for later slots.
    QVERIFY(pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                   QStringLiteral("sink_name=other"), QStringLiteral("rate=48000")}));
    QVERIFY(pactl({QStringLiteral("set-default-sink"), QStringLiteral("other")}));
    const qint64 ms = msUntilSound(QStringLiteral("other.monitor"), 6000);
    QVERIFY2(ms >= 0 && ms <= 5000, QByteArray::number(ms));
}

void TestSoundServerLoss::recordingFollowsANewDefaultInput()
{
    // A second microphone, built the same way as micsink and mic.
    QVERIFY(pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                   QStringLiteral("sink_name=othersink"), QStringLiteral("channels=1"),
                   QStringLiteral("rate=48000")}));
    QVERIFY(pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                   QStringLiteral("master=othersink.monitor"),
                   QStringLiteral("source_name=othermic"), QStringLiteral("channels=1")}));
    const QString take = m_env->file(QStringLiteral("take.wav"));
    QFile::remove(take);
    auto recorder = m_audio->createDevice();
    recorder->openWaveFile(take);
    recorder->command(QStringLiteral("record"));
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(500);
    QVERIFY(pactl({QStringLiteral("set-default-source"), QStringLiteral("othermic")}));
    const qint64 switchedMs = clock.elapsed();
    QProcess player;
    QVERIFY(feed(player, QStringLiteral("othersink"), m_env->file(QStringLiteral("spoken.wav"))));
    QTest::qWait(2000);
    recorder->command(QStringLiteral("stop"));
    recorder->command(QStringLiteral("save"));
    QVERIFY(recorder->lastCommandSucceeded());
    recorder->command(QStringLiteral("close"));
    player.kill();
    player.waitForFinished();
    // The default input is restored so later slots record from `mic` again.
    QVERIFY(pactl({QStringLiteral("set-default-source"), QStringLiteral("mic")}));

    int rate = 0;
    const std::vector<float> recorded = WaveFixtures::readMono(take, &rate);
    QVERIFY(rate > 0);
    const qint64 heardMs = firstSoundMs(recorded, rate, switchedMs);
    QVERIFY2(heardMs >= 0, "the new default input was not recorded");
    // The new input must be heard within 1.5 s of the switch.
    QVERIFY2(heardMs - switchedMs <= 1500, QByteArray::number(heardMs - switchedMs));
}

void TestSoundServerLoss::aFrozenServerHoldsNothingUp()
{
    // A server that accepts the connection and then never answers: making
    // the sound objects, playing and ending must not wait for it (libpulse
    // would wait 30 s for its connection to time out).
    const pid_t pid = serverPid();
    QVERIFY(pid > 0);
    // SIGSTOP freezes the daemon without closing its socket.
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
        // 320 ms is the length read from the file, which needs no answer from the server.
        QCOMPARE(device->length(), 320);
        device->command(QStringLiteral("record"));
        device->command(QStringLiteral("stop"));
        device->command(QStringLiteral("close"));
    }
    const qint64 ms = clock.elapsed();
    ::kill(pid, SIGCONT);
    QVERIFY2(ms < 1000, QByteArray::number(ms));
}

void TestSoundServerLoss::aFrozenServerHoldsNoRecordingUp()
{
    // The server freezes while a take runs on a connection made before: the
    // take ends and is saved, a new take starts and ends, without waiting
    // for it. The new one never had an input and is no recording.
    const QString take = m_env->file(QStringLiteral("take.wav"));
    QFile::remove(take);
    auto recorder = m_audio->createDevice();
    recorder->openWaveFile(take);
    recorder->command(QStringLiteral("record"));
    // Half a second of take is recorded before the freeze; the read-back below expects about that
    // much.
    QTest::qWait(500);
    const pid_t pid = serverPid();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    QElapsedTimer clock;
    clock.start();
    recorder->command(QStringLiteral("stop"));
    recorder->command(QStringLiteral("save"));
    const bool firstSaved = recorder->lastCommandSucceeded();
    const qint64 firstMs = clock.elapsed();
    QTest::qWait(100);
    clock.restart();
    recorder->command(QStringLiteral("record"));
    const qint64 recordMs = clock.elapsed();
    QTest::qWait(200);
    clock.restart();
    recorder->command(QStringLiteral("stop"));
    recorder->command(QStringLiteral("save"));
    const bool secondSaved = recorder->lastCommandSucceeded();
    recorder->command(QStringLiteral("close"));
    const qint64 secondMs = clock.elapsed();
    ::kill(pid, SIGCONT);
    qInfo("with the server frozen: stop and save %lld ms, record %lld ms, stop, save and "
          "close %lld ms",
          firstMs, recordMs, secondMs);
    QVERIFY2(firstMs < 1000, QByteArray::number(firstMs));
    QVERIFY2(recordMs < 1000, QByteArray::number(recordMs));
    QVERIFY2(secondMs < 1000, QByteArray::number(secondMs));
    QVERIFY(firstSaved);
    // The take started while the server was frozen never had an input, so saving it must fail.
    QVERIFY(!secondSaved);
    int rate = 0;
    const std::vector<float> recorded = WaveFixtures::readMono(take, &rate);
    QCOMPARE(rate, 48000);
    // About 24000 samples (half a second at 48 kHz, within 4800) means the file still holds the
    // first take: the failed second save left it in place.
    QVERIFY2(std::abs(static_cast<qint64>(recorded.size()) - rate / 2) < rate / 10,
             QByteArray::number(static_cast<qint64>(recorded.size())));
}

void TestSoundServerLoss::soundStartsWhenAServerAppears()
{
    // Started with no server at all: every connection attempt fails at once
    // until one is there.
    m_loop->release(RepeatLoop::StopReason::User);
    QVERIFY(stopServer());
    // Made while no server exists, so its first connection attempts fail.
    PulseWaveAudio audio;
    RepeatLoop loop(audio, m_time, m_env->settings);
    loop.setPause(200);
    loop.play(1, RepeatLoop::Source::Hand);
    QTest::qWait(1500); // room for the first attempts to fail
    QVERIFY(startServer());
    const qint64 ms = msUntilSound(QStringLiteral("nullsink.monitor"), 6000);
    // The loop is released before the check, so it is not left playing.
    loop.release(RepeatLoop::StopReason::User);
    QVERIFY2(ms >= 0 && ms <= 5000, QByteArray::number(ms));
}

QTEST_MAIN(TestSoundServerLoss)
#include "TestSoundServerLoss.moc"
