// SPDX-License-Identifier: GPL-3.0-or-later
#include "EvenLoudness.h"
#include "FakeSoundAnalysis.h"
#include "LoudnessTargetDialog.h"
#include "MainWindow.h"
#include "PhraseLoudness.h"
#include "PhraseSlots.h"
#include "RepeatLoop.h"
#include "SettingKeys.h"
#include "TestEnvironment.h"
#include "WaveFixtures.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

// The main window's side of even loudness: a phrase is measured when first
// played, then plays at the gain that brings it to the target; its button's
// menu sets the owner's volume for it.
class TestEvenLoudness : public QObject {
    Q_OBJECT
private slots:
    void init();
    void firstPlayMeasuresThenTheGainApplies();
    void aNewPhraseIsMeasuredWhenStored();
    void volumeMenuStepsWithinItsRange_data();
    void volumeMenuStepsWithinItsRange();
    void targetSetInItsWindowAppliesAtOnce_data();
    void targetSetInItsWindowAppliesAtOnce();

private:
    // Phrase buttons are named C1 to C8.
    QPushButton* button(int slot)
    {
        return m_main->findChild<QPushButton*>(QStringLiteral("C%1").arg(slot));
    }
    // The first fake device is used as the main window's player; its gains list records each gain
    // it was given.
    RecordingWaveDevice* player() { return m_env->fakeAudio.devices.first(); }
    // Picks one entry, by its text, from a slot's volume menu.
    void choose(int slot, const QString& text);

    std::unique_ptr<TestEnvironment> m_env;
    // Every analysis answers -26 LUFS with a -12 dB peak, and its asked list records each file
    // sent for measuring.
    FakeSoundAnalysis m_analysis;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_main;
};

void TestEvenLoudness::init()
{
    m_env = std::make_unique<TestEnvironment>();
    // The analysis member lives across tests, so its list is cleared here.
    m_analysis.asked.clear();
    m_analysis.answer = Loudness{-26.0, -12.0};
    m_env->fakeAudio.analysisToGive = &m_analysis;
    // The program folder must exist before the fixture files are written.
    QVERIFY(QDir().mkpath(m_env->programDir));
    for (int slot = 1; slot <= 8; ++slot) {
        const QString file = m_env->file(QStringLiteral("p%1.wav").arg(slot));
        QVERIFY(WaveFixtures::writeTone(file, 100, 440));
        // Each slot gets its own file, so a measurement request names exactly one slot.
        PhraseSlots::write(m_env->settings, slot, QStringLiteral("p%1").arg(slot), file);
        m_env->fakeAudio.lengths[file] = 100;
    }
    m_context = std::make_unique<AppContext>(m_env->context());
    m_main = std::make_unique<MainWindow>(*m_context);
    m_main->show();
}

void TestEvenLoudness::choose(int slot, const QString& text)
{
    // Emits the button's context menu signal directly, as a right click at 5,5 would.
    QMetaObject::invokeMethod(button(slot), "customContextMenuRequested",
                              Q_ARG(QPoint, QPoint(5, 5)));
    auto* shown = button(slot)->findChild<QMenu*>(QStringLiteral("volumeMenu"));
    QVERIFY(shown);
    for (QAction* action : shown->actions()) {
        if (action->text() == text) {
            QVERIFY2(action->isEnabled(), qPrintable(text + " is off"));
            action->trigger();
        }
    }
    shown->close();
    // Deleted so that the next call's findChild cannot return this menu instead of the new one.
    delete shown;
}

void TestEvenLoudness::firstPlayMeasuresThenTheGainApplies()
{
    QTest::mouseClick(button(3), Qt::LeftButton);
    // Not measured yet: as the file is.
    QCOMPARE(player()->gains.last(), 1.0);
    QCOMPARE(m_analysis.asked, QStringList{PhraseSlots::file(m_env->settings, 3)});
    // -26 LUFS to -20: 6 dB up, from the next repetition of the run that
    // sounds (a programme's play phase runs for hours), and on the next click.
    QTRY_VERIFY(PhraseLoudness::stored(m_env->settings, m_env->data, 3));
    QVERIFY(qFuzzyCompare(player()->gains.last(), PhraseLoudness::linearGain(6.0)));
    // Three seconds on, the repeat still holds the 6 dB gain.
    m_env->time.advance(std::chrono::seconds(3));
    QVERIFY(qFuzzyCompare(player()->gains.last(), PhraseLoudness::linearGain(6.0)));
    QTest::mouseClick(button(3), Qt::LeftButton);
    QVERIFY(qFuzzyCompare(player()->gains.last(), PhraseLoudness::linearGain(6.0)));
    // The second click does not measure the phrase again.
    QCOMPARE(m_analysis.asked.size(), 1);
    // Another phrase not measured plays as it is.
    QTest::mouseClick(button(4), Qt::LeftButton);
    QCOMPARE(player()->gains.last(), 1.0);
    // The old sections are as they were.
    QCOMPARE(PhraseSlots::name(m_env->settings, 3), QStringLiteral("p3"));
}

void TestEvenLoudness::aNewPhraseIsMeasuredWhenStored()
{
    const QString file = m_env->file(QStringLiteral("Polly.wav"));
    QVERIFY(WaveFixtures::writeTone(file, 100, 440));
    // Storing a phrase sends its file for measuring without the phrase being played.
    QVERIFY(m_env->phrases.store(5, QStringLiteral("Polly"), file));
    QCOMPARE(m_analysis.asked, QStringList{file});
    QTRY_VERIFY(PhraseLoudness::stored(m_env->settings, m_env->data, 5));
}

void TestEvenLoudness::volumeMenuStepsWithinItsRange_data()
{
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<int>("volume");
    // Each step is 3 dB: one Louder gives +3, and two Softer give -6.
    QTest::newRow("louder") << QStringList{"Louder"} << 3;
    QTest::newRow("softer twice") << QStringList{"Softer", "Softer"} << -6;
    // Four Louder steps reach +12, where Louder is then disabled, as checked further down.
    QTest::newRow("louder stops at +12")
        << QStringList{"Louder", "Louder", "Louder", "Louder"} << 12;
    QTest::newRow("reset") << QStringList{"Softer", "Reset"} << 0;
}

void TestEvenLoudness::volumeMenuStepsWithinItsRange()
{
    QFETCH(QStringList, choices);
    QFETCH(int, volume);
    QTest::mouseClick(button(2), Qt::LeftButton);
    QTRY_VERIFY(PhraseLoudness::stored(m_env->settings, m_env->data, 2));
    for (const QString& choice : choices)
        choose(2, choice);
    QCOMPARE(PhraseLoudness::volume(m_env->settings, 2), volume);
    // The phrase repeating takes it at once, within its peak of -12 dBFS.
    const double expected = std::min(6.0 + volume, 12.0);
    QVERIFY2(qFuzzyCompare(player()->gains.last(), PhraseLoudness::linearGain(expected)),
             qPrintable(QString::number(player()->gains.last())));
    if (volume == 12) {
        QMetaObject::invokeMethod(button(2), "customContextMenuRequested",
                                  Q_ARG(QPoint, QPoint(5, 5)));
        auto* menu = button(2)->findChild<QMenu*>(QStringLiteral("volumeMenu"));
        QVERIFY(menu);
        for (QAction* action : menu->actions()) {
            if (action->text() == QLatin1String("Louder"))
                QVERIFY(!action->isEnabled());
        }
        delete menu;
    }
}

void TestEvenLoudness::targetSetInItsWindowAppliesAtOnce_data()
{
    QTest::addColumn<QString>("stored"); // the key's text before; null: none
    QTest::addColumn<double>("shown");
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("gainDb"); // for the phrase at -26 LUFS, -12 dBTP
    // The gain is the target minus -26 LUFS, capped at 12 dB by the -12 dB peak: -30 gives -4, and
    // -10 gives 16, capped to 12.
    QTest::newRow("default, quieter") << QString() << -20.0 << -30.0 << -4.0;
    QTest::newRow("default, louder") << QString() << -20.0 << -23.0 << 3.0;
    QTest::newRow("louder than the peak allows") << QString() << -20.0 << -10.0 << 12.0;
    // Text that is not a number falls back to the default of -20, and a target of -18 then gives 8
    // dB.
    QTest::newRow("nonsense stored: the default") << "loud" << -20.0 << -18.0 << 8.0;
    QTest::newRow("stored value shown") << "-25" << -25.0 << -24.0 << 2.0;
    // -50 lies below the spin box's range and is shown as -40, its lower end; -40 gives -14 dB.
    QTest::newRow("beyond the range: held at its end") << "-50" << -40.0 << -40.0 << -14.0;
}

void TestEvenLoudness::targetSetInItsWindowAppliesAtOnce()
{
    QFETCH(QString, stored);
    QFETCH(double, shown);
    QFETCH(double, target);
    QFETCH(double, gainDb);
    // A null string leaves the key unwritten, so the default applies.
    if (!stored.isNull())
        QVERIFY(m_env->settings.write(SettingKeys::loudnessTarget(), stored));
    QTest::mouseClick(button(2), Qt::LeftButton);
    QTRY_VERIFY(PhraseLoudness::stored(m_env->settings, m_env->data, 2));
    // Counted so that opening the window can be shown to add no gain.
    const int gainsBefore = static_cast<int>(player()->gains.size());

    LoudnessTargetDialog* dialog = m_main->evenLoudness().openTargetDialog(m_main.get());
    QVERIFY(dialog);
    QCOMPARE(m_main->evenLoudness().openTargetDialog(m_main.get()), dialog); // one at a time
    auto* spin = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("loudnessTarget"));
    QVERIFY(spin);
    QCOMPARE(spin->value(), shown);
    QCOMPARE(player()->gains.size(), gainsBefore); // opening changes nothing

    spin->setValue(target);
    // Setting the spin box writes the target to the settings at once.
    QCOMPARE(m_env->settings.value(SettingKeys::loudnessTarget()), target);
    // The phrase repeating takes it at once.
    if (target != shown) {
        QCOMPARE(m_env->settings.read(QStringLiteral("loudness"), QStringLiteral("target")),
                 QString::number(target, 'f', 1));
        QVERIFY(player()->gains.size() > gainsBefore);
        QVERIFY2(qFuzzyCompare(player()->gains.last(), PhraseLoudness::linearGain(gainDb)),
                 qPrintable(QString::number(player()->gains.last())));
    }
    // And the next phrase started keeps it.
    QTest::mouseClick(button(2), Qt::LeftButton);
    // The next click starts the phrase at the same gain.
    QVERIFY(qFuzzyCompare(player()->gains.last(), PhraseLoudness::linearGain(gainDb)));
    dialog->close();
}

QTEST_MAIN(TestEvenLoudness)
#include "TestEvenLoudness.moc"
