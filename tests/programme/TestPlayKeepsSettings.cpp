// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutostartEntry.h"
#include "JournalService.h"
#include "LessonService.h"
#include "MainWindow.h"
#include "PhraseLoudness.h"
#include "PhraseSlots.h"
#include "SoundFileAnalysis.h"
#include "TestEnvironment.h"
#include "WaveFixtures.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// The settings file holds what the owner set and nothing the program
// measures or counts: a phrase played, measured and counted, and the program
// closed, leave it as it was, byte for byte. The measurement and the count
// are in the program's data.
class TestPlayKeepsSettings : public QObject {
    Q_OBJECT
private slots:
    void playingAndClosingLeaveTheSettingsFile_data();
    void playingAndClosingLeaveTheSettingsFile();
};

namespace {
// Gives an empty array when the file cannot be opened, so the check after start-up also catches a
// missing file.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Both states of the daily limit must leave the settings file alone.
void TestPlayKeepsSettings::playingAndClosingLeaveTheSettingsFile_data()
{
    QTest::addColumn<bool>("limitOn");
    QTest::newRow("daily limit off") << false;
    QTest::newRow("daily limit on") << true;
}

void TestPlayKeepsSettings::playingAndClosingLeaveTheSettingsFile()
{
    QFETCH(bool, limitOn);
    TestEnvironment env;
    SoundFileAnalysis analysis;
    // The fake audio hands out this analysis, so the loudness of the phrase gets measured.
    env.fakeAudio.analysisToGive = &analysis;
    env.writeDefaultNames();
    const QString phrase = env.file(u"Polly.wav"_s);
    QVERIFY(WaveFixtures::writeTone(phrase, 800, 997, 44100, 1, 0, 0, 0.5));
    // The fake audio plays the phrase for 800 ms, so the first repetition ends at the first time
    // step.
    env.fakeAudio.lengths[phrase] = 800;
    QVERIFY(PhraseSlots::write(env.settings, 1, u"Polly"_s, phrase));
    QVERIFY(env.settings.write(u"limit"_s, u"on"_s, limitOn ? u"1"_s : u"0"_s));

    AppContext context = env.context();
    AutostartEntry autostart(env.root.filePath(u"autostart"_s), u"org.example.parlavo"_s,
                             u"/usr/bin/parlavo"_s);
    auto main = std::make_unique<MainWindow>(context);
    auto lessons = std::make_unique<LessonService>(
        context, main->repeatLoop(), autostart,
        LessonRunner::Busy{[] { return false; }, [] { return false; }});
    auto journal = std::make_unique<JournalService>(context, main->repeatLoop(), main.get());
    main->show();
    // The snapshot is taken after the windows are shown, so anything written at start-up is part
    // of the baseline.
    const QByteArray before = bytesOf(env.settings.path());
    QVERIFY(!before.isEmpty());

    QTest::mouseClick(main->findChild<QPushButton*>(u"C1"_s), Qt::LeftButton);
    env.time.advance(800ms);
    // Waits until the loudness of slot 1 is stored in the program's data.
    QTRY_VERIFY(PhraseLoudness::stored(env.settings, env.data, 1));
    env.time.advance(1200ms);
    // The Image1 label acts as the stop control, so it gets a press and release rather than a
    // click.
    auto* stop = main->findChild<QLabel*>(u"Image1"_s);
    QTest::mousePress(stop, Qt::LeftButton);
    QTest::mouseRelease(stop, Qt::LeftButton);
    QCOMPARE(bytesOf(env.settings.path()), before);

    // Lessons goes before the main window whose repeat loop it was given. The file is compared
    // only after everything is torn down, so anything written on close is included.
    main->close();
    lessons.reset();
    main.reset();
    journal.reset();
    QCOMPARE(bytesOf(env.settings.path()), before);
    // Kept all the same, where the program keeps its own.
    QCOMPARE(env.data.read(u"limit"_s, u"used"_s), u"2"_s);
    QCOMPARE(env.data.read(u"loudness"_s, u"file1"_s), phrase);
}

QTEST_MAIN(TestPlayKeepsSettings)
#include "TestPlayKeepsSettings.moc"
