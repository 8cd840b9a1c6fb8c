// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioMixer.h"
#include "HeldPaths.h"
#include "MonotonicClock.h"
#include "PulseConnection.h"
#include "PulseWaveAudio.h"
#include "SoundCapture.h"
#include "WaveDevice.h"
#include "WaveFixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <pulse/pulseaudio.h>

#include <cmath>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Zero crossings per second / 2 over a stretch of samples.
double frequency(const std::vector<float>& s, qint64 from, qint64 to)
{
    int crossings = 0;
    for (qint64 i = from + 1; i < to; ++i) {
        if ((s[static_cast<std::size_t>(i - 1)] < 0) != (s[static_cast<std::size_t>(i)] < 0))
            ++crossings;
    }
    return crossings / 2.0 / (static_cast<double>(to - from) / SoundCapture::Rate);
}

// The length of the first sound in the capture, in milliseconds.
double soundLengthMs(const std::vector<float>& s, qint64 onset)
{
    qint64 last = onset;
    for (qint64 i = onset; i < static_cast<qint64>(s.size()); ++i) {
        if (std::fabs(s[static_cast<std::size_t>(i)]) > 0.05f)
            last = i;
        else if (i - last > SoundCapture::Rate / 20)
            break;
    }
    return (last - onset) * 1000.0 / SoundCapture::Rate;
}

qint64 steadyNs()
{
    return MonotonicClock::nowNs();
}

void openOn(WaveDevice& device, const QString& path)
{
    device.openWaveFile(path);
}

std::shared_ptr<const Clip> toneClip(int ms, double hz)
{
    auto clip = std::make_shared<Clip>();
    std::vector<float> stereo;
    for (qint64 i = 0; i < qint64(ms) * Clip::Rate / 1000; ++i) {
        const auto v = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * double(i) / Clip::Rate));
        stereo.insert(stereo.end(), {v, v});
    }
    clip->append(stereo.data(), static_cast<qint64>(stereo.size() / 2));
    clip->finish();
    return clip;
}

} // namespace

class TestWaveDevice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void playsTheFileThroughTheServer();
    void aSoundIsWholeWhenItsStreamOpensLate_data();
    void aSoundIsWholeWhenItsStreamOpensLate();
    void aFirstSoundIsWholeWhenItsWriteIsLate_data();
    void aFirstSoundIsWholeWhenItsWriteIsLate();
    void stopSilencesAtOnce();
    void cuedPlaysLandOnTheirExactSample();
    void unreadableFilesPlaySilence_data();
    void unreadableFilesPlaySilence();
    void commandsIgnoreCaseAndFailQuietly();
    void recordingHoldsWhatTheMicrophoneHeard();
    void aHeldFileCannotBeSavedOver();
    void soundFacilityLoopsAndIsReplaced();
    void playsOnTimeAfterTheStreamRested();

private:
    QString tone(const QString& name, int ms, double hz, int leadMs = 0);
    QTemporaryDir m_dir;
    std::unique_ptr<PulseWaveAudio> m_audio;
};

void TestWaveDevice::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("no private sound server (run through ./test)");
    m_audio = std::make_unique<PulseWaveAudio>();
}

QString TestWaveDevice::tone(const QString& name, int ms, double hz, int leadMs)
{
    const QString path = m_dir.filePath(name);
    WaveFixtures::writeTone(path, ms, hz, 44100, 1, 0, leadMs);
    return path;
}

void TestWaveDevice::playsTheFileThroughTheServer()
{
    const QString path = tone(QStringLiteral("a440.wav"), 400, 440);
    auto device = m_audio->createDevice();
    openOn(*device, path);
    QCOMPARE(device->length(), 400);
    QCOMPARE(device->fileName(), path);

    SoundCapture capture;
    QVERIFY(capture.start());
    device->command(QStringLiteral("prev"));
    device->command(QStringLiteral("play"));
    QTest::qWait(700);
    const std::vector<float> heard = capture.stop();
    const auto onsets = SoundCapture::onsets(heard);
    QCOMPARE(onsets.size(), std::size_t(1));
    QVERIFY2(std::abs(soundLengthMs(heard, onsets[0]) - 400) < 3,
             QByteArray::number(soundLengthMs(heard, onsets[0])));
    const double hz = frequency(heard, onsets[0] + 480, onsets[0] + 480 * 30);
    QVERIFY2(std::abs(hz - 440) < 5, QByteArray::number(hz));
    device->command(QStringLiteral("close"));
}

void TestWaveDevice::aSoundIsWholeWhenItsStreamOpensLate_data()
{
    // How long the sound thread is held up just when the server answers
    // that the stream is there; a cued sound is a click on a phrase, whose
    // repetition is announced one interval after it.
    QTest::addColumn<bool>("cued");
    QTest::addColumn<int>("heldMs");
    QTest::newRow("as soon as it can") << false << 100;
    QTest::newRow("a click's first sound, held longer than a grid's lead") << true << 150;
}

void TestWaveDevice::aSoundIsWholeWhenItsStreamOpensLate()
{
    QFETCH(bool, cued);
    QFETCH(int, heldMs);
    PulseConnection connection;
    AudioMixer mixer(connection, 5s);
    const int voice = mixer.addVoice();
    QTRY_VERIFY([&] {
        PulseConnection::Lock lock(connection.loop());
        return connection.request();
    }());
    SoundCapture capture;
    QVERIFY(capture.start());
    constexpr qint64 IntervalNs = 700'000'000;
    {
        PulseConnection::Lock lock(connection.loop());
        // The sound thread is held up (a busy machine) just when the server
        // answers that the stream is there: the server has the stream a
        // while before the first sound is written to it.
        static int held = 0;
        held = heldMs;
        pa_operation_unref(pa_context_get_server_info(
            connection.context(),
            [](pa_context*, const pa_server_info*, void*) {
                std::this_thread::sleep_for(std::chrono::milliseconds(held));
            },
            nullptr));
        const auto clip = toneClip(400, 440);
        const qint64 click = steadyNs();
        mixer.start(voice, clip, 0, cued ? std::optional<qint64>(click) : std::nullopt, false);
        if (cued)
            mixer.start(voice, clip, 0, click + IntervalNs, false);
    }
    QTest::qWait(cued ? 1500 : 800);
    const std::vector<float> heard = capture.stop();
    const auto onsets = SoundCapture::onsets(heard);
    QCOMPARE(onsets.size(), std::size_t(cued ? 2 : 1));
    QVERIFY2(std::abs(soundLengthMs(heard, onsets[0]) - 400) < 3,
             QByteArray::number(soundLengthMs(heard, onsets[0])));
    // The repetition follows the first sound, wherever it went.
    if (cued)
        QCOMPARE(onsets[1] - onsets[0], IntervalNs / 1'000'000 * 48);
}

void TestWaveDevice::aFirstSoundIsWholeWhenItsWriteIsLate_data()
{
    // How long the sound thread is held up after a click, before it writes
    // the click's sound to a stream that is already running.
    QTest::addColumn<int>("heldMs");
    QTest::newRow("a little") << 30;
    QTest::newRow("a busy machine's while") << 120;
}

void TestWaveDevice::aFirstSoundIsWholeWhenItsWriteIsLate()
{
    QFETCH(int, heldMs);
    PulseConnection connection;
    AudioMixer mixer(connection, 5s);
    const int voice = mixer.addVoice();
    // A phrase is open: the stream runs, and the server takes it as it goes.
    mixer.setInUse(voice, true);
    QTRY_VERIFY(mixer.hasOutput());
    QTest::qWait(600);
    SoundCapture capture;
    QVERIFY(capture.start());
    constexpr qint64 IntervalNs = 700'000'000;
    {
        // The click and its announced repetition are placed at once; the
        // sound thread, which writes them to the stream, runs only later.
        PulseConnection::Lock lock(connection.loop());
        const auto clip = toneClip(400, 440);
        const qint64 click = steadyNs();
        mixer.start(voice, clip, 0, click, false);
        mixer.start(voice, clip, 0, click + IntervalNs, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
    }
    QTest::qWait(1500);
    const std::vector<float> heard = capture.stop();
    const auto onsets = SoundCapture::onsets(heard);
    QCOMPARE(onsets.size(), std::size_t(2));
    QVERIFY2(std::abs(soundLengthMs(heard, onsets[0]) - 400) < 3,
             QByteArray::number(soundLengthMs(heard, onsets[0])));
    QCOMPARE(onsets[1] - onsets[0], IntervalNs / 1'000'000 * 48);
    mixer.setInUse(voice, false);
}

void TestWaveDevice::stopSilencesAtOnce()
{
    const QString path = tone(QStringLiteral("long.wav"), 3000, 600);
    auto device = m_audio->createDevice();
    openOn(*device, path);
    SoundCapture capture;
    QVERIFY(capture.start());
    device->command(QStringLiteral("play"));
    QTest::qWait(500);
    const qint64 stoppedAt = static_cast<qint64>(capture.samples().size());
    device->command(QStringLiteral("close"));
    QTest::qWait(500);
    const std::vector<float> heard = capture.stop();
    // Whatever was already on its way out plays; nothing after 100 ms more.
    QVERIFY(SoundCapture::peak(heard, 0, stoppedAt) > 0.3f);
    QCOMPARE(SoundCapture::peak(heard, stoppedAt + 4800, static_cast<qint64>(heard.size())), 0.0f);
}

void TestWaveDevice::cuedPlaysLandOnTheirExactSample()
{
    const QString path = tone(QStringLiteral("blip.wav"), 150, 1000);
    auto device = m_audio->createDevice();
    openOn(*device, path);
    SoundCapture capture;
    QVERIFY(capture.start());
    const qint64 origin = steadyNs();
    device->command(QStringLiteral("prev"));
    device->setCue(origin);
    device->command(QStringLiteral("play"));
    // Ticks a little late, as a busy timer's may be: each sound still lands
    // on the sample of its deadline. A tick far too late for its first
    // samples keeps the sound on the grid all the same: it starts that much
    // into the sound, which then ends where it should. Each deadline is taken
    // back from the moment its tick is handled, so how late a busy machine
    // wakes this test does not add to how late the tick is; deadlines three
    // frames (62.5 us) apart have frames exactly that far apart.
    constexpr qint64 ThreeFramesNs = 62'500;
    const QList<int> lateness = {2, 0, 5, 40};
    QList<qint64> deadlines = {origin};
    for (int i = 0; i < lateness.size(); ++i) {
        while (steadyNs() < origin + (i + 1) * 400'000'000LL)
            QTest::qWait(1);
        const qint64 late = steadyNs() - lateness[i] * 1'000'000LL;
        const qint64 deadline = origin + (late - origin) / ThreeFramesNs * ThreeFramesNs;
        device->command(QStringLiteral("prev"));
        device->setCue(deadline);
        device->command(QStringLiteral("play"));
        deadlines.append(deadline);
    }
    const auto framesBetween = [&](qsizetype i) {
        return (deadlines[i] - deadlines[i - 1]) / ThreeFramesNs * 3;
    };
    QTest::qWait(500);
    const std::vector<float> heard = capture.stop();
    const auto onsets = SoundCapture::onsets(heard);
    QCOMPARE(onsets.size(), std::size_t(5));
    for (std::size_t i = 1; i < 4; ++i)
        QCOMPARE(onsets[i] - onsets[i - 1], framesBetween(qsizetype(i)));
    const auto endOf = [&](qint64 onset) {
        return onset + std::llround(soundLengthMs(heard, onset) * SoundCapture::Rate / 1000);
    };
    QVERIFY(onsets[4] - onsets[3] > framesBetween(4)); // began late, into the sound
    QVERIFY(std::abs(endOf(onsets[4]) - endOf(onsets[3]) - framesBetween(4)) <= 1);
}

void TestWaveDevice::unreadableFilesPlaySilence_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("zero bytes") << QByteArray();
    QTest::newRow("not a wave") << QByteArray("hello, I am a text file\n");
    QTest::newRow("header only") << QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
}

void TestWaveDevice::unreadableFilesPlaySilence()
{
    QFETCH(QByteArray, contents);
    const QString path = m_dir.filePath(QStringLiteral("broken.wav"));
    QVERIFY(WaveFixtures::writeBytes(path, contents));
    auto device = m_audio->createDevice();
    openOn(*device, path);
    QCOMPARE(device->length(), 0);
    SoundCapture capture;
    QVERIFY(capture.start());
    device->command(QStringLiteral("prev"));
    device->command(QStringLiteral("play"));
    QTest::qWait(200);
    const std::vector<float> heard = capture.stop();
    QCOMPARE(SoundCapture::peak(heard, 0, static_cast<qint64>(heard.size())), 0.0f);
    device->command(QStringLiteral("close"));
    QVERIFY(!m_audio->heldPaths().isHeld(path));
}

void TestWaveDevice::commandsIgnoreCaseAndFailQuietly()
{
    const QString path = tone(QStringLiteral("case.wav"), 100, 500);
    auto device = m_audio->createDevice();
    device->command(QStringLiteral("play"));
    QVERIFY(!device->lastCommandSucceeded()); // nothing open
    device->command(QStringLiteral("fly away"));
    QVERIFY(!device->lastCommandSucceeded());
    device->setDeviceType(QStringLiteral("waveaudio"));
    device->setFileName(path);
    device->command(QStringLiteral("OPEN"));
    QVERIFY(device->lastCommandSucceeded());
    QVERIFY(m_audio->heldPaths().isHeld(path));
    device->command(QStringLiteral("Open")); // already open
    QVERIFY(!device->lastCommandSucceeded());
    device->command(QStringLiteral("Close"));
    QVERIFY(device->lastCommandSucceeded());
    QVERIFY(!m_audio->heldPaths().isHeld(path));
    QCOMPARE(device->length(), 0);
    device->command(QStringLiteral("close"));
    QVERIFY(!device->lastCommandSucceeded());
}

void TestWaveDevice::recordingHoldsWhatTheMicrophoneHeard()
{
    const QString spoken = tone(QStringLiteral("spoken.wav"), 800, 750, 200);
    const QString target = m_dir.filePath(QStringLiteral("temp1.wav"));
    auto recorder = m_audio->createDevice();
    openOn(*recorder, target); // no file there yet: an empty device ready to record
    QVERIFY(recorder->lastCommandSucceeded());
    QCOMPARE(recorder->length(), 0);
    recorder->command(QStringLiteral("record"));
    QVERIFY(recorder->lastCommandSucceeded());
    QTest::qWait(100);
    QVERIFY(SoundCapture::playIntoMicrophone(spoken));
    QTest::qWait(300);
    recorder->command(QStringLiteral("stop"));
    QVERIFY(recorder->length() > 1000);
    recorder->command(QStringLiteral("save"));
    QVERIFY(recorder->lastCommandSucceeded());
    recorder->command(QStringLiteral("close"));

    int rate = 0;
    const std::vector<float> saved = WaveFixtures::readMono(target, &rate);
    QVERIFY(rate > 0);
    const auto onsets = SoundCapture::onsets(saved, 0.05f, 100);
    QVERIFY(!onsets.empty());
    const qint64 start = onsets[0];
    qint64 end = start;
    for (qint64 i = start; i < static_cast<qint64>(saved.size()); ++i) {
        if (std::fabs(saved[static_cast<std::size_t>(i)]) > 0.05f)
            end = i;
    }
    const double ms = (end - start) * 1000.0 / rate;
    QVERIFY2(std::abs(ms - 800) < 5, QByteArray::number(ms));
    const double hz = frequency(saved, start + rate / 100, end - rate / 100) * 1.0;
    QVERIFY2(std::abs(hz - 750) < 5, QByteArray::number(hz));
}

void TestWaveDevice::aHeldFileCannotBeSavedOver()
{
    const QString slotFile = tone(QStringLiteral("slot.wav"), 300, 440);
    const QByteArray before = [&] {
        QFile f(slotFile);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    auto preview = m_audio->createDevice();
    openOn(*preview, slotFile);
    auto recorder = m_audio->createDevice();
    openOn(*recorder, m_dir.filePath(QStringLiteral("fresh.wav")));
    recorder->command(QStringLiteral("record"));
    QTest::qWait(150);
    recorder->command(QStringLiteral("stop"));
    recorder->setFileName(slotFile);
    recorder->command(QStringLiteral("save"));
    QVERIFY(!recorder->lastCommandSucceeded()); // in use by the preview
    QFile f(slotFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    f.close();

    preview->command(QStringLiteral("close"));
    recorder->command(QStringLiteral("save"));
    QVERIFY(recorder->lastCommandSucceeded());
    QVERIFY(m_audio->heldPaths().isHeld(slotFile)); // now by the recorder
    recorder->command(QStringLiteral("close"));
    QVERIFY(!m_audio->heldPaths().isHeld(slotFile));
}

void TestWaveDevice::soundFacilityLoopsAndIsReplaced()
{
    const QString loop = tone(QStringLiteral("loop.wav"), 100, 500, 100);
    const QString once = tone(QStringLiteral("once.wav"), 50, 2000);
    SoundCapture capture;
    QVERIFY(capture.start());
    QVERIFY(m_audio->sound().play(loop, true));
    QTest::qWait(1000);
    const qint64 replacedAt = static_cast<qint64>(capture.samples().size());
    QVERIFY(m_audio->sound().play(once, false));
    QTest::qWait(600);
    const std::vector<float> heard = capture.stop();
    const auto onsets = SoundCapture::onsets(heard, 0.05f, 50);
    int beforeReplace = 0;
    for (qint64 o : onsets)
        beforeReplace += o < replacedAt ? 1 : 0;
    QVERIFY2(beforeReplace >= 4, QByteArray::number(beforeReplace)); // every 200 ms
    // After the replacement: the short sound once, then nothing.
    QVERIFY(SoundCapture::peak(heard, replacedAt + 9600, static_cast<qint64>(heard.size())) ==
            0.0f);
}

void TestWaveDevice::playsOnTimeAfterTheStreamRested()
{
    // Like every recorded phrase, the sound begins after a little silence.
    const QString path = tone(QStringLiteral("rested.wav"), 200, 660, 50);
    PulseWaveAudio audio(std::chrono::milliseconds(300));
    auto device = audio.createDevice();
    openOn(*device, path);
    // Opening a player opens the stream; with nothing sounding it closes
    // again, though the player stays open.
    QTRY_VERIFY(audio.hasOutput());
    QTRY_VERIFY(!audio.hasOutput());
    SoundCapture capture;
    QVERIFY(capture.start());
    const qint64 origin = steadyNs();
    device->setCue(origin);
    device->command(QStringLiteral("play"));
    QTest::qWait(500);
    device->command(QStringLiteral("prev"));
    device->setCue(origin + 500'000'000LL);
    device->command(QStringLiteral("play"));
    QTest::qWait(400);
    const std::vector<float> heard = capture.stop();
    const auto onsets = SoundCapture::onsets(heard);
    QCOMPARE(onsets.size(), std::size_t(2));
    QCOMPARE(onsets[1] - onsets[0], qint64(500 * 48));
    QVERIFY2(std::abs(soundLengthMs(heard, onsets[0]) - 200) < 3,
             QByteArray::number(soundLengthMs(heard, onsets[0])));
    device->command(QStringLiteral("close"));
}

QTEST_MAIN(TestWaveDevice)
#include "TestWaveDevice.moc"
