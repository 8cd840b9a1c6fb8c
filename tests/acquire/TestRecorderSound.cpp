// SPDX-License-Identifier: GPL-3.0-or-later
// Recording as the user does it, on the private sound server: a phrase is
// played into the microphone feed, recorded in the recorder window, saved as
// a slot's phrase and played by the slot's button.
#include "MainWindow.h"
#include "PhraseSlots.h"
#include "PulseWaveAudio.h"
#include "QtTimeSource.h"
#include "RecorderWindow.h"
#include "SlotChooser.h"
#include "SoundCapture.h"
#include "TestEnvironment.h"
#include "WaveFixtures.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <cmath>

namespace {

// Zero crossings per second / 2 over a stretch of samples.
double frequency(const std::vector<float>& s, qint64 from, qint64 to, int rate)
{
    // Counts the sign changes between neighbouring samples. A sine changes sign twice per cycle,
    // so halving the count and dividing by the stretch's length in seconds gives its frequency.
    // For example, 1170 crossings over 0.78 s give 1170 / 2 / 0.78 = 750 Hz. The call needs from <
    // to and both inside the vector.
    int crossings = 0;
    for (qint64 i = from + 1; i < to; ++i) {
        if ((s[static_cast<std::size_t>(i - 1)] < 0) != (s[static_cast<std::size_t>(i)] < 0))
            ++crossings;
    }
    return crossings / 2.0 / (static_cast<double>(to - from) / rate);
}

// -1 in both fields means no sample rose above the threshold.
struct Sound {
    qint64 start = -1;
    qint64 end = -1; // last sample above the threshold
};

// Finds the first and last sample whose magnitude is above the threshold. Quiet stretches in
// between do not split the sound. Because end is the last loud index, end - start is one sample
// short of the sound's span.
Sound findSound(const std::vector<float>& s, float threshold = 0.05f)
{
    Sound found;
    for (qint64 i = 0; i < static_cast<qint64>(s.size()); ++i) {
        if (std::fabs(s[static_cast<std::size_t>(i)]) > threshold) {
            if (found.start < 0)
                found.start = i;
            found.end = i;
        }
    }
    return found;
}

// The window's buttons are QLabel pictures, so a press and a release are sent one after the other.
// A failed QVERIFY here returns only from this helper; the test goes on, but is marked as failed.
void press(QWidget* window, const char* name)
{
    auto* button = window->findChild<QLabel*>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
}

} // namespace

class TestRecorderSound : public QObject {
    Q_OBJECT
private slots:
    // With no PULSE_SERVER set, every test in the class is skipped. The audio backend is made once
    // here and shared by all tests, while everything else is rebuilt per test.
    void initTestCase();
    void init();
    void cleanup();
    void phraseIntoTheMicrophoneBecomesTheSlotsPhrase();
    void recordingStopsAtThirtySeconds();
    void takeIsSavedTrimmedToItsSound();

private:
    RecorderWindow* openRecorder(int slot, const QString& name);

    // Members are destroyed in reverse order, so m_main goes before m_context, then m_time, m_env
    // and last m_audio. The context is built over the audio and the time source, so they must
    // outlive it.
    std::unique_ptr<PulseWaveAudio> m_audio;
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<QtTimeSource> m_time;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_main;
    SlotChooser* m_chooser = nullptr;
};

void TestRecorderSound::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("no private sound server (run through ./test)");
    m_audio = std::make_unique<PulseWaveAudio>();
}

void TestRecorderSound::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_time = std::make_unique<QtTimeSource>();
    m_env->writeDefaultNames();
    // The microphone notice is switched off, so opening the recorder shows no question that would
    // block the recording.
    m_env->settings.write(QStringLiteral("startup"), QStringLiteral("mic"), QStringLiteral("no"));
    m_context = std::make_unique<AppContext>(m_env->context(*m_audio, *m_time));
    m_main = std::make_unique<MainWindow>(*m_context);
    m_chooser = new SlotChooser(*m_context, m_main->slotPicker());
    m_main->show();
}

// The main window is destroyed first, so problems reported while it closes are also in the list
// checked here.
void TestRecorderSound::cleanup()
{
    m_main.reset();
    QVERIFY2(m_env->dialogs.problems().isEmpty(), qPrintable(m_env->dialogs.problems().join('\n')));
}

// Opens the slot chooser from the menu, clicks the slot's O label and, if a recorder opened,
// replaces its name text with name. Returns null when the click opened no recorder.
RecorderWindow* TestRecorderSound::openRecorder(int slot, const QString& name)
{
    m_main->findChild<QAction*>(QStringLiteral("mnu_phrase"))->trigger();
    QTest::mouseClick(m_main->findChild<QLabel*>(QStringLiteral("O%1").arg(slot)), Qt::LeftButton);
    RecorderWindow* recorder = m_chooser->recorder();
    if (recorder) {
        auto* text1 = recorder->findChild<QLineEdit*>(QStringLiteral("text1"));
        text1->selectAll();
        QTest::keyClicks(text1, name);
    }
    return recorder;
}

void TestRecorderSound::phraseIntoTheMicrophoneBecomesTheSlotsPhrase()
{
    const QString spoken = m_env->root.filePath(QStringLiteral("spoken.wav"));
    // An 800 ms tone at 750 Hz, 44.1 kHz mono. The length and frequency checks below expect
    // exactly these values.
    QVERIFY(WaveFixtures::writeTone(spoken, 800, 750, 44100, 1, 0, 200));
    RecorderWindow* recorder = openRecorder(3, QStringLiteral("Polly want a cracker"));
    QVERIFY(recorder);
    // Image2 is Record and Image3 is Stop. The 100 ms wait lets the recording start before the
    // phrase is fed into the microphone.
    press(recorder, "Image2");
    QTest::qWait(100);
    QVERIFY(SoundCapture::playIntoMicrophone(spoken));
    QTest::qWait(300);
    press(recorder, "Image3");
    // Saving ends the recorder; the check after it needs the main window back on screen.
    recorder->findChild<QAction*>(QStringLiteral("mnuSave"))->trigger();
    QVERIFY(m_main->isVisible());

    const QString saved = m_env->file(QStringLiteral("Polly want a cracker.wav"));
    QCOMPARE(PhraseSlots::name(m_env->settings, 3), QStringLiteral("Polly want a cracker"));
    QCOMPARE(PhraseSlots::file(m_env->settings, 3), saved);
    int rate = 0;
    const std::vector<float> recorded = WaveFixtures::readMono(saved, &rate);
    QVERIFY(rate > 0);
    const Sound sound = findSound(recorded);
    QVERIFY(sound.start >= 0);
    // Milliseconds from the first to the last loud sample; they must be within 5 ms of the 800 ms
    // played.
    const double ms = (sound.end - sound.start) * 1000.0 / rate;
    QVERIFY2(std::abs(ms - 800) < 5, QByteArray::number(ms));
    // rate / 100 samples, which is 10 ms, are left out at each end. This keeps the count of
    // crossings away from the edges where the tone starts and stops.
    const double hz = frequency(recorded, sound.start + rate / 100, sound.end - rate / 100, rate);
    QVERIFY2(std::abs(hz - 750) < 5, QByteArray::number(hz));
    // As loud as what was played: the fixture's tone peaks at half scale.
    const std::vector<float> played = WaveFixtures::readMono(spoken);
    const float playedPeak = SoundCapture::peak(played, 0, static_cast<qint64>(played.size()));
    const float recordedPeak =
        SoundCapture::peak(recorded, 0, static_cast<qint64>(recorded.size()));
    // The recording must peak within 0.02 of the played file, so no gain was applied on the way
    // through.
    QVERIFY2(std::abs(recordedPeak - playedPeak) < 0.02f,
             QByteArray::number(recordedPeak) + " vs " + QByteArray::number(playedPeak));

    // The slot's button plays it.
    SoundCapture capture;
    QVERIFY(capture.start());
    // The slot's button plays the saved file, while capture records what the server plays out.
    QTest::mouseClick(m_main->findChild<QPushButton*>(QStringLiteral("C3")), Qt::LeftButton);
    // The file begins with the silence before the phrase; the repeat comes
    // a pause after its end.
    QTest::qWait(1900);
    // Image1 on the main window is pressed after 1900 ms, before the repeat, so the capture holds
    // a single phrase.
    press(m_main.get(), "Image1");
    const std::vector<float> heard = capture.stop();
    const Sound out = findSound(heard);
    QVERIFY(out.start >= 0);
    // The capture is measured at its own rate. 480 samples are trimmed at each end, the same 10 ms
    // as rate / 100 above if that rate is 48000.
    const double outMs = (out.end - out.start) * 1000.0 / SoundCapture::Rate;
    QVERIFY2(std::abs(outMs - 800) < 5, QByteArray::number(outMs));
    const double outHz = frequency(heard, out.start + 480, out.end - 480, SoundCapture::Rate);
    QVERIFY2(std::abs(outHz - 750) < 5, QByteArray::number(outHz));
}

// The saved file must keep 40 to 60 ms of quiet before and after the sound, and the 1000 ms sound
// itself within 5 ms.
void TestRecorderSound::takeIsSavedTrimmedToItsSound()
{
    // A second of silence before and after the phrase.
    const QString spoken = m_env->root.filePath(QStringLiteral("padded.wav"));
    QVERIFY(WaveFixtures::writeTone(spoken, 1000, 600, 48000, 1, 0, 1000, 0.5, 1000));
    RecorderWindow* recorder = openRecorder(4, QStringLiteral("Trimmed"));
    QVERIFY(recorder);
    press(recorder, "Image2");
    QTest::qWait(100);
    QVERIFY(SoundCapture::playIntoMicrophone(spoken));
    QTest::qWait(100);
    press(recorder, "Image3");
    recorder->findChild<QAction*>(QStringLiteral("mnuSave"))->trigger();

    int rate = 0;
    const std::vector<float> saved =
        WaveFixtures::readMono(m_env->file(QStringLiteral("Trimmed.wav")), &rate);
    QVERIFY(rate > 0);
    const Sound sound = findSound(saved);
    QVERIFY(sound.start >= 0);
    const double lead = sound.start * 1000.0 / rate;
    // Counted from the last loud index to the file's end, so the last loud sample is included in
    // the trail.
    const double trail = (static_cast<double>(saved.size()) - sound.end) * 1000.0 / rate;
    const double length = (sound.end - sound.start) * 1000.0 / rate;
    qInfo("kept %.1f ms before and %.1f ms after %.1f ms of sound", lead, trail, length);
    QVERIFY2(lead <= 60 && lead >= 40, QByteArray::number(lead));
    QVERIFY2(trail <= 60 && trail >= 40, QByteArray::number(trail));
    QVERIFY2(std::abs(length - 1000) < 5, QByteArray::number(length));
}

// A 34 s tone is fed to the micsink device by a separate process, 500 ms before Record is pressed.
// That way the feed outlasts the 30 s limit and sound is present from the first recorded moment.
void TestRecorderSound::recordingStopsAtThirtySeconds()
{
    const QString longTone = m_env->root.filePath(QStringLiteral("long.wav"));
    QVERIFY(WaveFixtures::writeTone(longTone, 34000, 500, 48000));
    QProcess feed;
    feed.start(QStringLiteral("paplay"),
               {QStringLiteral("-d"), QStringLiteral("micsink"), longTone});
    QVERIFY(feed.waitForStarted());
    QTest::qWait(500);
    RecorderWindow* recorder = openRecorder(5, QStringLiteral("Long"));
    QVERIFY(recorder);
    // The Ok is queued before Record, so the limit message is answered when it comes and the test
    // can go on to save.
    m_env->dialogs.willAnswer(Answer::Ok);
    press(recorder, "Image2");
    // Waits up to 32 s of real time for the limit message.
    QTRY_VERIFY_WITH_TIMEOUT(!m_env->dialogs.shown().isEmpty(), 32000);
    QVERIFY(m_env->dialogs.shown()[0].text.startsWith(
        QStringLiteral("You have reached the maximum time allowed to record.")));
    recorder->findChild<QAction*>(QStringLiteral("mnuSave"))->trigger();
    feed.kill();
    feed.waitForFinished();

    int rate = 0;
    const std::vector<float> recorded =
        WaveFixtures::readMono(m_env->file(QStringLiteral("Long.wav")), &rate);
    QVERIFY(rate > 0);
    const double seconds = static_cast<double>(recorded.size()) / rate;
    qInfo("left running, the recording holds %.4f s", seconds);
    // The saved length must be within 50 ms of 30 s.
    QVERIFY2(std::abs(seconds - 30.0) <= 0.05, QByteArray::number(seconds, 'f', 4));
    // Sound from its first to its last moment.
    const qint64 tenth = rate / 10;
    const auto size = static_cast<qint64>(recorded.size());
    QVERIFY(SoundCapture::peak(recorded, 0, tenth) > 0.2f);
    QVERIFY(SoundCapture::peak(recorded, size - tenth, size) > 0.2f);
}

QTEST_MAIN(TestRecorderSound)
#include "TestRecorderSound.moc"
