// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputLevelPanel.h"
#include "LevelMeterBar.h"
#include "MainWindow.h"
#include "NoiseReduction.h"
#include "RecorderWindow.h"
#include "SettingKeys.h"
#include "SlotChooser.h"
#include "TakeWaveform.h"
#include "TestEnvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
// Builds a test block from a peak, an RMS level and a clipped flag; the last field is 2400 for
// every block.
LevelBlock heard(float peak, float rms, bool clipped = false)
{
    return LevelBlock{peak, rms, clipped, 2400};
}
} // namespace

// The recorder's level meter on the real window, with the input fed by the
// test and the meter's steps on virtual time.
class TestInputLevelPanel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void meterRunsFromOpenToClose();
    void takeEndsWithAWarningWhenItWasBad_data();
    void takeEndsWithAWarningWhenItWasBad();
    void takeIsTrimmedToItsSoundAndTheHandlesMove();
    void noiseReductionDecidesWhatIsHeardAndSaved_data();
    void noiseReductionDecidesWhatIsHeardAndSaved();

private:
    void open();
    // Returns null once the recorder is gone, because the QPointer clears itself when the window
    // is deleted.
    template <typename T> T* rec(const char* name)
    {
        return m_recorder ? m_recorder->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // The press may close the recorder, taking its labels with it, so the release is sent only
    // while the recorder still exists.
    void press(const char* image)
    {
        auto* button = rec<QLabel>(image);
        // QVERIFY2 returns only from this helper: a missing label fails the test, but the caller
        // goes on running.
        QVERIFY2(button, image);
        QTest::mousePress(button, Qt::LeftButton);
        if (m_recorder)
            QTest::mouseRelease(button, Qt::LeftButton);
    }
    FakeInputFeed& feed() { return m_env->fakeAudio.inputFeed; }
    // The player that holds the take: the one the window trimmed.
    RecordingWaveDevice* takePlayer() const
    {
        for (RecordingWaveDevice* device : m_env->fakeAudio.devices) {
            if (!device->trims.isEmpty())
                return device;
        }
        return nullptr;
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_main;
    // Not owned here; kept to reach the recorder the chooser opens.
    SlotChooser* m_chooser = nullptr;
    // A QPointer, so tests can see the recorder being deleted when it closes.
    QPointer<RecorderWindow> m_recorder;
};

void TestInputLevelPanel::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->fakeAudio.holdFiles = true;
    m_env->writeDefaultNames();
    // The settings are written before the window is built from the context.
    m_env->settings.write(QStringLiteral("startup"), QStringLiteral("mic"), QStringLiteral("no"));
    QVERIFY(QDir().mkpath(m_env->programDir));
    QFile cutie(m_env->file(QStringLiteral("Hey Cutie.wav")));
    // write returns the number of bytes written, 5 for "cutie", so a short write fails the setup.
    QVERIFY(cutie.open(QIODevice::WriteOnly) && cutie.write("cutie") == 5);
    m_context = std::make_unique<AppContext>(m_env->context());
    m_main = std::make_unique<MainWindow>(*m_context);
    m_chooser = new SlotChooser(*m_context, m_main->slotPicker());
    m_main->show();
}

void TestInputLevelPanel::cleanup()
{
    // A recorder still open is deleted before the window.
    if (m_recorder)
        delete m_recorder;
    m_main.reset();
    QVERIFY2(m_env->dialogs.problems().isEmpty(), qPrintable(m_env->dialogs.problems().join('\n')));
}

void TestInputLevelPanel::open()
{
    // The recorder is opened as a user would: the phrase command, then a click on slot label O3.
    m_main->findChild<QAction*>(QStringLiteral("mnu_phrase"))->trigger();
    QTest::mouseClick(m_main->findChild<QLabel*>(QStringLiteral("O3")), Qt::LeftButton);
    m_recorder = m_chooser->recorder();
    QVERIFY(m_recorder);
    // Lets work queued while the recorder opens run before the test goes on.
    QCoreApplication::processEvents();
}

void TestInputLevelPanel::meterRunsFromOpenToClose()
{
    QVERIFY(!feed().running);
    open();
    // Listening before anything is recorded, so the microphone can be set.
    QVERIFY(feed().running);
    auto* meter = rec<LevelMeterBar>("levelMeter");
    auto* figures = rec<QLabel>("levelFigures");
    auto* clip = rec<QLabel>("clipLamp");
    QVERIFY(meter && figures && clip);
    // With nothing heard yet, the meter sits on its -60 dB floor.
    QCOMPARE(meter->peakDb(), -60.0);

    feed().blocks = {heard(0.5f, 0.25f)};
    m_env->time.advance(50ms);
    // A peak of 0.5 is 20·log10(0.5) = -6.02 dBFS, shown as "-6.0", and an RMS of 0.25 is -12.04
    // dBFS.
    QCOMPARE(figures->text(), QStringLiteral("Peak -6.0 dBFS    RMS -12.0 dBFS"));
    QVERIFY(std::abs(meter->rmsDb() + 12.04) < 0.01);
    QVERIFY(!clip->property("lit").toBool());
    // About twenty looks a second.
    const int takes = feed().takes;
    m_env->time.advance(1000ms);
    // 1000 ms of virtual time in 50 ms steps gives 20 reads from the input.
    QCOMPARE(feed().takes - takes, 20);

    feed().blocks = {heard(1.0f, 0.7f, true)};
    m_env->time.advance(50ms);
    // The lamp lights at the step that sees the clipped block, is still lit 1950 ms later and is
    // dark 50 ms after that: a two-second hold.
    QVERIFY(clip->property("lit").toBool());
    m_env->time.advance(1950ms);
    QVERIFY(clip->property("lit").toBool());
    m_env->time.advance(50ms);
    QVERIFY(!clip->property("lit").toBool());

    QTest::mouseClick(rec<QPushButton>("Command2"), Qt::LeftButton);
    // Deferred deletions are delivered here so the closed recorder is really deleted and
    // m_recorder becomes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_recorder);
    // Closing the recorder has to stop listening to the input.
    QVERIFY(!feed().running);
}

void TestInputLevelPanel::takeEndsWithAWarningWhenItWasBad_data()
{
    QTest::addColumn<QList<LevelBlock>>("blocks");
    QTest::addColumn<QString>("warning");
    QTest::newRow("clipped") << QList<LevelBlock>{heard(0.4f, 0.1f), heard(1.0f, 0.6f, true)}
                             << "The recording clipped: move back from the microphone or turn "
                                "its level down, then record again.";
    QTest::newRow("too quiet") << QList<LevelBlock>{heard(0.02f, 0.005f), heard(0.025f, 0.01f)}
                               << "The recording is very quiet: move closer to the microphone or "
                                  "turn its level up, then record again.";
    // A take within limits gives an empty warning.
    QTest::newRow("fine") << QList<LevelBlock>{heard(0.4f, 0.1f), heard(0.6f, 0.2f)} << "";
}

void TestInputLevelPanel::takeEndsWithAWarningWhenItWasBad()
{
    QFETCH(QList<LevelBlock>, blocks);
    QFETCH(QString, warning);
    open();
    // Loud before the take: not held against it.
    feed().blocks = {heard(1.0f, 0.9f, true)};
    m_env->time.advance(50ms);
    auto* text1 = rec<QLineEdit>("text1");
    // selectAll first, so the typed name replaces whatever text1 already holds.
    text1->selectAll();
    QTest::keyClicks(text1, QStringLiteral("Polly"));
    press("Image2");
    // Recording has to be fully prepared before the take's blocks are fed; otherwise they could
    // land before the take begins.
    QTRY_VERIFY(!m_recorder->preparingTake());
    QVERIFY(rec<QLabel>("Image4")->property("lit").toBool());
    QCOMPARE(rec<QLabel>("takeWarning")->text(), QString());
    feed().blocks = blocks;
    // One 50 ms step for each block, so every scripted block is read during the take.
    m_env->time.advance(50ms * blocks.size());
    press("Image3");
    QCOMPARE(rec<QLabel>("takeWarning")->text(), warning);
    // The next take starts with no warning.
    press("Image2");
    QTRY_VERIFY(!m_recorder->preparingTake());
    QCOMPARE(rec<QLabel>("takeWarning")->text(), QString());
}

void TestInputLevelPanel::takeIsTrimmedToItsSoundAndTheHandlesMove()
{
    open();
    auto* waveform = rec<TakeWaveform>("takeWaveform");
    QVERIFY(waveform);
    QVERIFY(!waveform->hasTake());
    // One second of quiet, half a second of sound, one second of quiet.
    std::vector<int16_t> take(48000 * 5 / 2, 3);
    for (std::size_t i = 48000; i < 72000; ++i)
        take[i] = int16_t(8000 * std::sin(double(i) * 0.05));
    // Every fake device gets the same take, since any of them may be the one that records.
    for (RecordingWaveDevice* device : m_env->fakeAudio.devices)
        device->take = take;
    auto* text1 = rec<QLineEdit>("text1");
    text1->selectAll();
    QTest::keyClicks(text1, QStringLiteral("Polly"));
    press("Image2");
    QTRY_VERIFY(!m_recorder->preparingTake());
    QVERIFY(!waveform->hasTake()); // nothing until the take ends
    press("Image3");

    // Unlike takePlayer, this loop keeps the last device with trims, not the first.
    RecordingWaveDevice* mrec = nullptr;
    for (RecordingWaveDevice* device : m_env->fakeAudio.devices) {
        if (!device->trims.isEmpty())
            mrec = device;
    }
    QVERIFY(mrec);
    QCOMPARE(mrec->trims.size(), 1);
    const auto [first, end] = mrec->trims.first();
    // 50 ms before and after the sound, give or take one 10 ms step.
    QVERIFY2(std::abs(first - (48000 - 2400)) <= 480, qPrintable(QString::number(first)));
    QVERIFY2(std::abs(end - (72000 + 2400)) <= 480, qPrintable(QString::number(end)));
    QVERIFY(waveform->hasTake());
    QCOMPARE(waveform->first(), first);

    // The owner pulls the end handle back to the middle.
    const QPoint grip(waveform->handleX(1), waveform->height() / 2);
    const QPoint middle(waveform->width() / 2, waveform->height() / 2);
    QTest::mousePress(waveform, Qt::LeftButton, Qt::NoModifier, grip);
    // The move event is built by hand so that it carries the held left button, as a drag does.
    QMouseEvent move(QEvent::MouseMove, middle, waveform->mapToGlobal(middle), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(waveform, &move);
    QTest::mouseRelease(waveform, Qt::LeftButton, Qt::NoModifier, middle);
    // The drag adds a second trim and does not replace the first.
    QCOMPARE(mrec->trims.size(), 2);
    // The new end must be within 960 samples (48000 / 50) of half the take, 60000, while the start
    // stays where it was.
    QVERIFY(std::abs(mrec->trims.last().second - qint64(take.size()) / 2) < 48000 / 50);
    QCOMPARE(mrec->trims.last().first, first);
    // Stopping again (after a Play) keeps the owner's handles.
    press("Image1");
    press("Image3");
    QCOMPARE(mrec->trims.size(), 2);
}

void TestInputLevelPanel::noiseReductionDecidesWhatIsHeardAndSaved_data()
{
    QTest::addColumn<bool>("remembered");    // ticked for an earlier take
    QTest::addColumn<QList<bool>>("clicks"); // the box clicked after the take: true waits
    QTest::addColumn<bool>("cleaned");
    QTest::newRow("off: the take as recorded") << false << QList<bool>{} << false;
    QTest::newRow("ticked after the take") << false << QList<bool>{true} << true;
    QTest::newRow("ticked, then unticked: the take again")
        << false << QList<bool>{true, false} << false;
    // Two clicks with no wait, then a tick that is waited for: only the last state counts.
    QTest::newRow("ticked and unticked at once, then ticked")
        << false << QList<bool>{false, false, true} << true;
    QTest::newRow("remembered from before") << true << QList<bool>{} << true;
    QTest::newRow("remembered, unticked") << true << QList<bool>{true} << false;
}

void TestInputLevelPanel::noiseReductionDecidesWhatIsHeardAndSaved()
{
    QFETCH(bool, remembered);
    QFETCH(QList<bool>, clicks);
    QFETCH(bool, cleaned);
    // The remembered choice is stored before the recorder opens, and the box has to start in that
    // state.
    m_env->settings.setValue(SettingKeys::recorderNoiseReduction(), remembered);
    open();
    auto* box = rec<QCheckBox>("noiseReduction");
    QVERIFY(box);
    QCOMPARE(box->isChecked(), remembered);
    // Hiss all through, half a second of tone in the middle.
    std::vector<int16_t> take(48000 * 5 / 2);
    // A fixed seed makes the hiss the same on every run: seed >> 8 gives 0 to 2^24 − 1, dividing
    // by 2^23 gives 0 to 2, and subtracting 1 and scaling puts it between -400 and 400.
    quint32 seed = 1;
    for (std::size_t i = 0; i < take.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        double value = 400.0 * (double(seed >> 8) / double(1u << 23) - 1.0);
        if (i >= 48000 && i < 72000)
            value += 8000 * std::sin(double(i) * 0.05);
        take[i] = static_cast<int16_t>(value);
    }
    for (RecordingWaveDevice* device : m_env->fakeAudio.devices)
        device->take = take;
    auto* text1 = rec<QLineEdit>("text1");
    text1->selectAll();
    QTest::keyClicks(text1, QStringLiteral("Polly"));
    press("Image2");
    QTRY_VERIFY(!m_recorder->preparingTake());
    press("Image3");
    RecordingWaveDevice* player = takePlayer();
    QVERIFY(player);
    // The expected cleaned take is computed with the same function at the device's rate; it has to
    // differ from the raw take, or the test could not tell the two apart.
    const std::vector<int16_t> clean = NoiseReduction::cleaned(take, player->takeRate);
    QVERIFY(clean != take);

    // A click marked as waited for must end with the player holding the cleaned take when ticked,
    // or nothing or the raw take when unticked.
    for (const bool wait : clicks) {
        box->click();
        if (wait && box->isChecked())
            QTRY_VERIFY(player->takeSound == clean); // Play plays it from now on
        else if (wait)
            QVERIFY(player->takeSound.empty() || player->takeSound == take);
    }
    // Saved at once, the cleaning may still be under way: Save waits for it.
    QCOMPARE(m_env->settings.value(SettingKeys::recorderNoiseReduction()), box->isChecked());
    // The handles stay on the sound whichever is heard.
    const auto [first, end] = player->trims.last();
    QVERIFY(first > 40000 && end < 80000);

    rec<QAction>("mnuSave")->trigger();
    QFile saved(m_env->file(QStringLiteral("Polly.wav")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const std::vector<int16_t>& expected = cleaned ? clean : take;
    const QByteArray written = saved.readAll();
    // The file holds two bytes for each sample between the handles; e.g. first 45600 and end 74400
    // give 28800 samples, or 57600 bytes.
    QCOMPARE(written.size(), (end - first) * 2);
    QVERIFY2(written == QByteArray(reinterpret_cast<const char*>(expected.data() + first),
                                   static_cast<qsizetype>((end - first) * 2)),
             cleaned ? "not the cleaned take" : "not the take as recorded");
}

// QTEST_MAIN creates a QApplication, which the windows here need.
QTEST_MAIN(TestInputLevelPanel)
#include "TestInputLevelPanel.moc"
