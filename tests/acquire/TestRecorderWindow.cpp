// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"
#include "PermissionsObeyed.h"
#include "PhraseSlots.h"
#include "RecorderWindow.h"
#include "SlotChooser.h"
#include "TestEnvironment.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
// Compared exactly against what the dialogs show, so these must match the window's texts character
// for character.
const QString title = QStringLiteral("Parlavo!");
const QString recordOver = QStringLiteral("Do you want to record over this phrase?");
const QString saveQuestion = QStringLiteral("Do you want to save your Phrase?");
const QString noChanges = QStringLiteral("No changes were saved!");
// When this variable is set, main runs recordUntilKilled instead of the tests. The parent test
// sets it for its child process.
const char* const childVariable = "PARLAVO_TEST_RECORD_UNTIL_KILLED";

} // namespace

// The recorder's wiring, through the chooser, with players that record their
// commands, hold the files they open and write a marker on "save", over a
// real temporary program directory. Slot 3 is "Hey Cutie".
class TestRecorderWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void micNoticeFollowsTheSetting_data();
    void micNoticeFollowsTheSetting();
    void playSoundsTheSlotUntilAKeyIsTyped();
    void recordOverOwnFile_data();
    void recordOverOwnFile();
    void newNameRecordsBesideTheSlotFile();
    void closingAsksOnceAndPutsTheOldSoundBack_data();
    void closingAsksOnceAndPutsTheOldSoundBack();
    void emptyOrUnusableNamesAreRefused_data();
    void emptyOrUnusableNamesAreRefused();
    void limitStopsAfterThirtySeconds();
    void stopCancelsTheLimit();
    void failingSaveLeavesTheSlotAsItWas();
    void programEndingPutsTheFilesBack();
    void failedSaveLeavesTheOwnFileByteIdentical();
    void killBetweenRecordAndSaveLeavesTheSlotsFile();
    void whatIsNoFileIsRefused_data();
    void whatIsNoFileIsRefused();
    void picturesPressAndComeBack();
    void soundLevelsStartTheFirstToolOrSaySorry();
    void helpMenuAsksTheViewer();

private:
    // Slot 3 is the default; the class sets it up as "Hey Cutie".
    RecorderWindow* open(int slot = 3);
    // The fake audio's devices by creation order. Index 1 is the recorder's device (it receives
    // open, record and save) and index 2 the player that opens the slot's file. at() throws if
    // fewer devices exist.
    RecordingWaveDevice& mrec() { return *m_env->fakeAudio.devices.at(1); }
    RecordingWaveDevice& mplay() { return *m_env->fakeAudio.devices.at(2); }
    // Finds a child of the open recorder by object name. When it is missing, a warning is printed
    // and null is returned.
    template <typename T> T* rec(const char* name)
    {
        T* found = m_recorder->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qWarning("%s missing", name);
        return found;
    }
    void press(const char* image);
    // Record, and what it started once its files are ready.
    void record();
    QAction* action(const char* name) { return rec<QAction>(name); }
    QByteArray content(const QString& name) const;
    void writeFile(const QString& name, const QByteArray& bytes);
    void expectChooserEnded();

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_main;
    SlotChooser* m_chooser = nullptr;
    QPointer<RecorderWindow> m_recorder;
};

void TestRecorderWindow::init()
{
    m_env = std::make_unique<TestEnvironment>();
    // With holdFiles set, the fake devices keep the files they open, as the class comment says.
    // That is why the player must be closed before its file is recorded over.
    m_env->fakeAudio.holdFiles = true;
    m_env->writeDefaultNames();
    m_env->settings.write(QStringLiteral("startup"), QStringLiteral("mic"), QStringLiteral("no"));
    // The short marker contents let content() tell later which sound ended up in which file.
    writeFile(QStringLiteral("Hey Cutie.wav"), "cutie");
    writeFile(QStringLiteral("Hello.wav"), "hello");
    m_context = std::make_unique<AppContext>(m_env->context());
    m_main = std::make_unique<MainWindow>(*m_context);
    m_chooser = new SlotChooser(*m_context, m_main->slotPicker());
    m_main->show();
}

void TestRecorderWindow::cleanup()
{
    // m_recorder is a QPointer, so it is null once the recorder was deleted elsewhere; only a
    // recorder that still exists is deleted here.
    if (m_recorder)
        delete m_recorder;
    m_main.reset();
    QVERIFY2(m_env->dialogs.problems().isEmpty(), qPrintable(m_env->dialogs.problems().join('\n')));
}

void TestRecorderWindow::writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(m_env->file(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns "-" when the file cannot be opened, so the table rows can write "name=-" for a file that
// must not exist.
QByteArray TestRecorderWindow::content(const QString& name) const
{
    QFile file(m_env->file(name));
    if (!file.open(QIODevice::ReadOnly))
        return "-";
    return file.readAll();
}

RecorderWindow* TestRecorderWindow::open(int slot)
{
    m_main->findChild<QAction*>(QStringLiteral("mnu_phrase"))->trigger();
    QTest::mouseClick(m_main->findChild<QLabel*>(QStringLiteral("O%1").arg(slot)), Qt::LeftButton);
    m_recorder = m_chooser->recorder();
    if (m_recorder)
        QCoreApplication::processEvents(); // its activation
    return m_recorder;
}

// A press can end the recorder or fail to find the button. The release is sent only while both
// still exist.
void TestRecorderWindow::press(const char* image)
{
    auto* button = rec<QLabel>(image);
    QTest::mousePress(button, Qt::LeftButton);
    if (m_recorder && button)
        QTest::mouseRelease(button, Qt::LeftButton);
}

// Record prepares its backups before the take starts. The wait until preparingTake() is false
// makes the temp files visible to content() when this returns.
void TestRecorderWindow::record()
{
    press("Image2");
    if (m_recorder)
        QTRY_VERIFY(!m_recorder->preparingTake());
}

// Runs pending deleteLater calls, so a recorder that ended is really gone. Then it checks that the
// main window has returned to playing: prompt text, Command1 hidden, slider and C3 enabled, O3
// hidden.
void TestRecorderWindow::expectChooserEnded()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_recorder);
    QVERIFY(m_main->isVisible());
    QCOMPARE(m_main->findChild<QLabel*>(QStringLiteral("Label4"))->text(),
             QStringLiteral("Click any phrase to start playing"));
    QVERIFY(!m_main->findChild<QPushButton*>(QStringLiteral("Command1"))->isVisible());
    QVERIFY(m_main->findChild<QScrollBar*>(QStringLiteral("Slider1"))->isEnabled());
    QVERIFY(m_main->findChild<QPushButton*>(QStringLiteral("C3"))->isEnabled());
    QVERIFY(!m_main->findChild<QLabel*>(QStringLiteral("O3"))->isVisible());
}

// Columns: the stored setting (empty means the startup section is removed), whether the notice is
// shown, the queued answer, and the setting expected afterwards.
void TestRecorderWindow::micNoticeFollowsTheSetting_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("after");
    QTest::newRow("missing: asked, Yes keeps it") << "" << true << int(Answer::Yes) << "yes";
    QTest::newRow("yes: asked, No silences it") << "yes" << true << int(Answer::No) << "no";
    QTest::newRow("no: never asked") << "no" << false << 0 << "no";
}

void TestRecorderWindow::micNoticeFollowsTheSetting()
{
    QFETCH(QString, stored);
    QFETCH(bool, asked);
    QFETCH(int, answer);
    QFETCH(QString, after);
    if (stored.isEmpty())
        m_env->settings.deleteSection(QStringLiteral("startup"));
    else
        m_env->settings.write(QStringLiteral("startup"), QStringLiteral("mic"), stored);
    if (asked)
        m_env->dialogs.willAnswer(Answer(answer));
    QVERIFY(open());
    // QTRY, because the notice comes with the recorder's activation, which may still be pending.
    QTRY_COMPARE(m_env->dialogs.shown().size(), asked ? 1 : 0);
    if (asked) {
        // The lines of this notice are joined with CR (13). The time-limit message further down
        // uses LF (10).
        const QChar cr(13);
        QCOMPARE(m_env->dialogs.shown()[0].title, title);
        QCOMPARE(m_env->dialogs.shown()[0].style, MessageStyle::YesNoQuestion);
        // It belongs to the recorder: placed over it, not over the screen.
        QCOMPARE(m_env->dialogs.shown()[0].parent, m_recorder.data());
        QCOMPARE(m_env->dialogs.shown()[0].text,
                 "You must have a microphone plugged into your sound card to record phrases." +
                     QString(cr) +
                     "If you don't know if you have a microphone plugged in... Choose Cancel." +
                     cr + "Search for help on... Microphone for more information." + cr + cr +
                     "Would you like this message to come up in the future?");
    }
    QCOMPARE(m_env->settings.read(QStringLiteral("startup"), QStringLiteral("mic")), after);
}

void TestRecorderWindow::playSoundsTheSlotUntilAKeyIsTyped()
{
    QVERIFY(open());
    // Opening the recorder opens the slot's file on the player.
    QCOMPARE(mplay().commands.first(), "open " + m_env->file(QStringLiteral("Hey Cutie.wav")));
    // Stop starts disabled and the record lamp starts dark.
    QVERIFY(!rec<QLabel>("Image3")->isEnabled());
    QCOMPARE(rec<QLabel>("Image4")->property("lit").toBool(), false);
    QVERIFY(m_recorder->windowFlags().testFlag(Qt::Tool));
    QCOMPARE(m_recorder->windowTitle(), QStringLiteral("Record"));
    QCOMPARE(m_recorder->property("helpContext").toInt(), 40);
    QCOMPARE(rec<QLineEdit>("text1")->maxLength(), 26);

    press("Image1");
    // The first Play goes to the player: rewind ("prev"), then play. The recording device gets
    // nothing.
    QCOMPARE(mplay().commands.mid(1), (QStringList{"prev", "play"}));
    QVERIFY(rec<QLabel>("Image3")->isEnabled());
    QVERIFY(mrec().commands.isEmpty());

    // Any key counts, also one that changes nothing.
    QTest::keyClick(rec<QLineEdit>("text1"), Qt::Key_Shift);
    QVERIFY(m_recorder->nameTyped());
    press("Image1");
    QCOMPARE(mrec().commands, (QStringList{"prev", "play"}));
}

void TestRecorderWindow::recordOverOwnFile_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes: recorded into the slot's file") << true;
    QTest::newRow("No: nothing touched, nothing to save") << false;
}

void TestRecorderWindow::recordOverOwnFile()
{
    QFETCH(bool, yes);
    const QString slotFile = m_env->file(QStringLiteral("Hey Cutie.wav"));
    QVERIFY(open());
    // Answers are queued before the action that shows the dialog, so the fake dialog answers it at
    // once.
    m_env->dialogs.willAnswer(yes ? Answer::Yes : Answer::No);
    record();
    QCOMPARE(m_env->dialogs.shown().size(), 1);
    QCOMPARE(m_env->dialogs.shown()[0].text, recordOver);
    QCOMPARE(m_env->dialogs.shown()[0].style, MessageStyle::YesNoQuestionDefaultNo);
    QCOMPARE(m_env->dialogs.shown()[0].parent, m_recorder.data());
    QVERIFY(rec<QLabel>("Image3")->isEnabled());
    // ownTake holds for both answers: the slot's own file was chosen as the target.
    QVERIFY(m_recorder->ownTake());
    if (!yes) {
        QVERIFY(!action("mnuSave")->isEnabled());
        QCOMPARE(content(QStringLiteral("Hey Cutie.wav")), QByteArray("cutie"));
        // On No, no backup is made, no temp file exists, and the player keeps the file open.
        QCOMPARE(content(QStringLiteral("temp1.wav")), QByteArray("-"));
        QVERIFY(mplay().isOpen());
        m_recorder->close(); // nothing to ask
        expectChooserEnded();
        QCOMPARE(content(QStringLiteral("Hey Cutie.wav")), QByteArray("cutie"));
        return;
    }
    QVERIFY(!mplay().isOpen());
    // On Yes, the player lets go of the file first, then the recording device closes, opens the
    // slot's file and records.
    QCOMPARE(mrec().commands, (QStringList{"close", "open " + slotFile, "record"}));
    // temp1.wav is the backup that holds the slot's old sound.
    QCOMPARE(content(QStringLiteral("temp1.wav")), QByteArray("cutie"));
    // The slot's file stays as it is until the recording is saved over it.
    QCOMPARE(content(QStringLiteral("Hey Cutie.wav")), QByteArray("cutie"));
    QVERIFY(action("mnuSave")->isEnabled());
    QCOMPARE(rec<QLabel>("Image4")->property("lit").toBool(), true);

    // A second Record: no question now, and temp2 backs up the slot's file
    // again, still holding its old sound.
    record();
    QCOMPARE(m_env->dialogs.shown().size(), 1);
    QCOMPARE(content(QStringLiteral("temp2.wav")), QByteArray("cutie"));

    action("mnuSave")->trigger();
    expectChooserEnded();
    // After saving, the slot's file holds the recording and temp1 still holds the old sound. The
    // slot keeps its name and file.
    QCOMPARE(content(QStringLiteral("Hey Cutie.wav")), mrec().recordingBytes);
    QCOMPARE(content(QStringLiteral("temp1.wav")), QByteArray("cutie"));
    QCOMPARE(PhraseSlots::name(m_env->settings, 3), QStringLiteral("Hey Cutie"));
    QCOMPARE(PhraseSlots::file(m_env->settings, 3), slotFile);
    QCOMPARE(m_env->dialogs.shown().size(), 1); // the close after a save asks nothing
}

void TestRecorderWindow::newNameRecordsBesideTheSlotFile()
{
    QVERIFY(open());
    // The spaces around the name are trimmed: "  Polly  " records into Polly.wav.
    QTest::keyClicks(rec<QLineEdit>("text1"), QStringLiteral("  Polly  "));
    record();
    QVERIFY(m_env->dialogs.shown().isEmpty());
    QCOMPARE(m_recorder->session().recPath(), m_env->file(QStringLiteral("Polly.wav")));
    // Typed after Record: the name changes, the file does not.
    rec<QLineEdit>("text1")->setText(QStringLiteral(" Polly want a cracker "));
    action("mnuSave")->trigger();
    expectChooserEnded();
    QCOMPARE(m_main->findChild<QPushButton*>(QStringLiteral("C3"))->text(),
             QStringLiteral("Polly want a cracker"));
    QCOMPARE(PhraseSlots::name(m_env->settings, 3), QStringLiteral("Polly want a cracker"));
    QCOMPARE(PhraseSlots::file(m_env->settings, 3), m_env->file(QStringLiteral("Polly.wav")));
    QCOMPARE(content(QStringLiteral("Polly.wav")), mrec().recordingBytes);
    QCOMPARE(content(QStringLiteral("Hey Cutie.wav")), QByteArray("cutie"));
    // The target was a new file, so no backup was made and the slot's old file is untouched.
    QCOMPARE(content(QStringLiteral("temp1.wav")), QByteArray("-"));
}

// Each row is one run: the names typed before each Record, the answers, the expected file contents
// after closing, and the slot's name after closing. "RIFF recorded" is what the fake recording
// device writes on save.
void TestRecorderWindow::closingAsksOnceAndPutsTheOldSoundBack_data()
{
    QTest::addColumn<QStringList>("typed"); // one entry per Record; "" for none
    // Y, N, O(k): the record-over question, the save question, "No changes were saved!"
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<QStringList>("files"); // name=content after the close
    QTest::addColumn<QString>("slotName");
    // Y to record over, N to the save question, Ok to "No changes were saved!". The slot's file is
    // back and temp1 is gone.
    QTest::newRow("own file, No") << QStringList{""} << QByteArray("YNO")
                                  << QStringList{"Hey Cutie.wav=cutie", "temp1.wav=-"}
                                  << "Hey Cutie";
    QTest::newRow("own file, Yes")
        << QStringList{""} << QByteArray("YY")
        << QStringList{"Hey Cutie.wav=RIFF recorded", "temp1.wav=cutie"} << "Hey Cutie";
    QTest::newRow("new name, No: nothing written")
        << QStringList{"Polly"} << QByteArray("NO")
        << QStringList{"Polly.wav=-", "Hey Cutie.wav=cutie", "temp1.wav=-"} << "Hey Cutie";
    // Typing another slot's name records over that slot's file. Refusing to save puts its old
    // sound back.
    QTest::newRow("another slot's name, No: its file back")
        << QStringList{"Hello"} << QByteArray("NO") << QStringList{"Hello.wav=hello", "temp1.wav=-"}
        << "Hey Cutie";
    QTest::newRow("another slot's name, Yes: saved over, backup kept")
        << QStringList{"Hello"} << QByteArray("Y")
        << QStringList{"Hello.wav=RIFF recorded", "temp1.wav=hello"} << "Hello";
    QTest::newRow("own file then a new name, No: the slot's file back")
        << QStringList{"", "Polly"} << QByteArray("YNO")
        << QStringList{"Hey Cutie.wav=cutie", "Polly.wav=-", "temp1.wav=-"} << "Hey Cutie";
    QTest::newRow("own file then a new name, Yes: the slot's file back on disk")
        << QStringList{"", "Polly"} << QByteArray("YY")
        << QStringList{"Hey Cutie.wav=cutie", "Polly.wav=RIFF recorded", "temp1.wav=cutie"}
        << "Polly";
    // Hello is recorded first; the second Record over the slot's own file is refused. Closing then
    // leaves both files with their old sounds.
    QTest::newRow("another slot's name, then No to the question: its file back")
        << QStringList{"Hello", "Hey Cutie"} << QByteArray("N")
        << QStringList{"Hello.wav=hello", "Hey Cutie.wav=cutie", "temp1.wav=-"} << "Hey Cutie";
}

void TestRecorderWindow::closingAsksOnceAndPutsTheOldSoundBack()
{
    QFETCH(QStringList, typed);
    QFETCH(QByteArray, answers);
    QFETCH(QStringList, files);
    QFETCH(QString, slotName);
    for (const char a : answers)
        m_env->dialogs.willAnswer(a == 'Y' ? Answer::Yes : a == 'N' ? Answer::No : Answer::Ok);
    QVERIFY(open());
    for (const QString& name : typed) {
        if (!name.isEmpty()) {
            auto* text1 = rec<QLineEdit>("text1");
            text1->selectAll();
            QTest::keyClicks(text1, name);
        }
        record();
    }
    // Read before closing: an enabled Save means there is a take, so closing must ask the save
    // question exactly once.
    const bool asksOnClose = action("mnuSave")->isEnabled();
    // Kept as a plain pointer, because m_recorder becomes null once the recorder is gone, and the
    // dialogs' parents are compared against it.
    const QWidget* window = m_recorder.data();
    m_recorder->close();
    expectChooserEnded();
    int saveQuestions = 0;
    for (const auto& shown : m_env->dialogs.shown()) {
        saveQuestions += shown.text == saveQuestion ? 1 : 0;
        QCOMPARE(shown.title, title);
        QCOMPARE(shown.parent, window);
        if (shown.text == noChanges)
            QCOMPARE(shown.style, MessageStyle::InformationCancelTryAgainContinue);
        if (shown.text == saveQuestion)
            QCOMPARE(shown.style, MessageStyle::YesNoQuestion);
    }
    QCOMPARE(saveQuestions, asksOnClose ? 1 : 0);
    for (const QString& entry : files) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        QCOMPARE(content(name), entry.section(QLatin1Char('='), 1).toUtf8());
    }
    QCOMPARE(PhraseSlots::name(m_env->settings, 3), slotName);
    QCOMPARE(m_main->findChild<QPushButton*>(QStringLiteral("C3"))->text(), slotName);
    // Whatever the path, the slot ends up naming a file that exists.
    QVERIFY(QFile::exists(PhraseSlots::file(m_env->settings, 3)));
}

void TestRecorderWindow::emptyOrUnusableNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<MessageStyle>("style");
    // A blank name gets the "type a new name" message. A path with a folder, "..", or a backup's
    // name gets a plain information box.
    QTest::newRow("blank") << "   " << MessageStyle::InformationCancelTryAgainContinue;
    QTest::newRow("a folder") << "birds/Polly" << MessageStyle::Information;
    QTest::newRow("climbing out") << ".." << MessageStyle::Information;
    QTest::newRow("a backup's name") << "temp1" << MessageStyle::Information;
}

void TestRecorderWindow::emptyOrUnusableNamesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(MessageStyle, style);
    QVERIFY(open());
    auto* text1 = rec<QLineEdit>("text1");
    text1->selectAll();
    QTest::keyClicks(text1, name);
    // The listing before and after shows that a refused name creates no file, backup included.
    const QStringList before = QDir(m_env->programDir).entryList(QDir::Files);
    m_env->dialogs.willAnswer(Answer::Ok);
    press("Image2");
    QCOMPARE(m_env->dialogs.shown().size(), 1);
    QCOMPARE(m_env->dialogs.shown()[0].style, style);
    if (style == MessageStyle::InformationCancelTryAgainContinue)
        QCOMPARE(m_env->dialogs.shown()[0].text,
                 QStringLiteral("You must type a new name or press cancel."));
    QVERIFY(!action("mnuSave")->isEnabled());
    QVERIFY(!rec<QLabel>("Image3")->isEnabled());
    QVERIFY(mrec().commands.isEmpty());
    QCOMPARE(QDir(m_env->programDir).entryList(QDir::Files), before);
    // Image2 is back at its rest place, given in twips: 1920 / 15 = 128 px and 1200 / 15 = 80 px,
    // at 15 twips per pixel at 96 dpi.
    QCOMPARE(rec<QLabel>("Image2")->pos(), QPoint(1920 / 15, 1200 / 15));
}

void TestRecorderWindow::limitStopsAfterThirtySeconds()
{
    QVERIFY(open());
    QTest::keyClicks(rec<QLineEdit>("text1"), QStringLiteral("Polly"));
    record();
    mrec().commands.clear();
    mplay().commands.clear();
    // The fake clock is advanced 1 ms short of 30 s: no message yet. The Ok is queued only then,
    // before the last millisecond sets off the limit.
    m_env->time.advance(29999ms);
    QVERIFY(m_env->dialogs.shown().isEmpty());
    m_env->dialogs.willAnswer(Answer::Ok);
    m_env->time.advance(1ms);
    QCOMPARE(m_env->dialogs.shown().size(), 1);
    const QChar lf(10);
    QCOMPARE(m_env->dialogs.shown()[0].text,
             "You have reached the maximum time allowed to record." + QString(lf) +
                 "This feature is not meant to limit you.  Rather to protect you from" + lf +
                 "accidentally filling up your hard drive.");
    QCOMPARE(m_env->dialogs.shown()[0].style, MessageStyle::Information);
    // Both devices are stopped and rewound. Play is enabled again, Stop disabled, the lamp dark,
    // and Save enabled for the 30 s take.
    QCOMPARE(mrec().commands, (QStringList{"stop", "prev"}));
    QCOMPARE(mplay().commands, (QStringList{"stop", "prev"}));
    QVERIFY(rec<QLabel>("Image1")->isEnabled());
    QVERIFY(!rec<QLabel>("Image3")->isEnabled());
    QCOMPARE(rec<QLabel>("Image4")->property("lit").toBool(), false);
    QVERIFY(action("mnuSave")->isEnabled());
    // Another 60 s shows no second message, so the limit goes off only once.
    m_env->time.advance(60s);
    QCOMPARE(m_env->dialogs.shown().size(), 1);
}

void TestRecorderWindow::stopCancelsTheLimit()
{
    QVERIFY(open());
    QTest::keyClicks(rec<QLineEdit>("text1"), QStringLiteral("Polly"));
    record();
    m_env->time.advance(20s);
    // Play at 20 s cancels the limit, so the 60 s further on bring no message.
    press("Image1"); // Play cancels the limit; the lamp stays lit
    QCOMPARE(rec<QLabel>("Image4")->property("lit").toBool(), true);
    press("Image3");
    QCOMPARE(rec<QLabel>("Image4")->property("lit").toBool(), false);
    QVERIFY(!rec<QLabel>("Image3")->isEnabled());
    // Stop's release never reaches it, disabled; it still comes back.
    QCOMPARE(rec<QLabel>("Image3")->pos(), QPoint(3480 / 15, 1200 / 15));
    m_env->time.advance(60s);
    QVERIFY(m_env->dialogs.shown().isEmpty());
}

void TestRecorderWindow::failingSaveLeavesTheSlotAsItWas()
{
    QVERIFY(open());
    // The fake recording device fails its save. The Critical message must follow, and the slot
    // must keep its file and sound.
    mrec().failSave = true;
    m_env->dialogs.willAnswer(Answer::Yes);
    record();
    m_env->dialogs.willAnswer(Answer::Ok);
    action("mnuSave")->trigger();
    expectChooserEnded();
    QCOMPARE(m_env->dialogs.shown().size(), 2);
    QCOMPARE(m_env->dialogs.shown()[1].style, MessageStyle::Critical);
    QCOMPARE(content(QStringLiteral("Hey Cutie.wav")), QByteArray("cutie"));
    QCOMPARE(PhraseSlots::file(m_env->settings, 3), m_env->file(QStringLiteral("Hey Cutie.wav")));
}

void TestRecorderWindow::programEndingPutsTheFilesBack()
{
    QVERIFY(open());
    m_env->dialogs.willAnswer(Answer::Yes);
    record();
    QCOMPARE(content(QStringLiteral("temp1.wav")), QByteArray("cutie"));
    // The main window closes (the session ends): no closing steps, no questions.
    m_recorder->programEnding();
    QCOMPARE(content(QStringLiteral("Hey Cutie.wav")), QByteArray("cutie"));
    QCOMPARE(content(QStringLiteral("temp1.wav")), QByteArray("-"));
}

// Recorded over the slot's own file, then the program folder made unwritable
// (as a full disk would do): the save fails and the file is as it was.
void TestRecorderWindow::failedSaveLeavesTheOwnFileByteIdentical()
{
    const QString slotFile = m_env->file(QStringLiteral("Hey Cutie.wav"));
    // The inode and the modification nanoseconds are recorded. A replacement by rename would
    // change the inode; a rewrite would change the time.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(slotFile).constData(), &before), 0);
    const QByteArray settingsBefore = [this] {
        QFile file(m_env->settings.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(open());
    m_env->dialogs.willAnswer(Answer::Yes);
    record();
    QVERIFY(action("mnuSave")->isEnabled());
    m_env->dialogs.willAnswer(Answer::Ok);
    // The folder's permissions are saved, then the folder is made read and search only for its
    // owner, so no file can be created in it during the save.
    const QFile::Permissions folder = QFile::permissions(m_env->programDir);
    {
        QVERIFY(QFile::setPermissions(m_env->programDir, QFile::ReadOwner | QFile::ExeOwner));
        const PermissionsObeyed obeyed;
        action("mnuSave")->trigger();
    }
    // Permissions are restored before the checks, so a failed check does not leave an unwritable
    // folder behind.
    QVERIFY(QFile::setPermissions(m_env->programDir, folder));
    expectChooserEnded();
    QCOMPARE(m_env->dialogs.shown().size(), 2);
    QCOMPARE(m_env->dialogs.shown()[1].style, MessageStyle::Critical);
    QVERIFY(m_env->dialogs.shown()[1].text.startsWith(
        QStringLiteral("Your recording could not be saved")));
    QCOMPARE(content(QStringLiteral("Hey Cutie.wav")), QByteArray("cutie"));
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(slotFile).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // As the next start finds it: the slot names the same file.
    SettingsStore again(m_env->settings.path());
    QCOMPARE(PhraseSlots::file(again, 3), slotFile);
    QFile settingsFile(m_env->settings.path());
    QVERIFY(settingsFile.open(QIODevice::ReadOnly));
    QCOMPARE(settingsFile.readAll(), settingsBefore);
}

// Run as a child by killBetweenRecordAndSaveLeavesTheSlotsFile: opens the
// recorder on slot 3, records over its own file, tells where its files are
// and waits to be killed.
static int recordUntilKilled()
{
    TestEnvironment env;
    // The temporary root must outlive the killed child, so the parent can inspect it; the parent
    // removes it itself.
    env.root.setAutoRemove(false);
    env.fakeAudio.holdFiles = true;
    env.writeDefaultNames();
    env.settings.write(QStringLiteral("startup"), QStringLiteral("mic"), QStringLiteral("no"));
    {
        QFile file(env.file(QStringLiteral("Hey Cutie.wav")));
        // Return codes 2, 3 and 4 tell the setup failures apart: marker file not written, no
        // recorder, take never started.
        if (!file.open(QIODevice::WriteOnly) || file.write("cutie") != 5)
            return 2;
    }
    AppContext context = env.context();
    MainWindow main(context);
    auto* chooser = new SlotChooser(context, main.slotPicker());
    main.show();
    main.findChild<QAction*>(QStringLiteral("mnu_phrase"))->trigger();
    QTest::mouseClick(main.findChild<QLabel*>(QStringLiteral("O3")), Qt::LeftButton);
    RecorderWindow* recorder = chooser->recorder();
    if (!recorder)
        return 3;
    env.dialogs.willAnswer(Answer::Yes);
    auto* recordButton = recorder->findChild<QLabel*>(QStringLiteral("Image2"));
    QTest::mousePress(recordButton, Qt::LeftButton);
    QTest::mouseRelease(recordButton, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return recorder->takeStarted(); }, 10000))
        return 4;
    // The root path goes to stdout on one line, which the parent reads up to the newline. It is
    // flushed now, because the process is killed before any normal exit flush.
    std::printf("%s\n", qPrintable(env.root.path()));
    std::fflush(stdout);
    // Keeps running until the parent's kill.
    return QCoreApplication::exec();
}

void TestRecorderWindow::killBetweenRecordAndSaveLeavesTheSlotsFile()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs this same test binary; with the variable set, main goes straight to recordUntilKilled.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QByteArray line;
    // Reads until a full line arrives, or until 30 s pass without new output.
    while (!line.endsWith('\n') && child.waitForReadyRead(30000))
        line += child.readLine();
    const QString root = QString::fromLocal8Bit(line.trimmed());
    child.kill(); // SIGKILL: nothing of the program runs after it
    QVERIFY(child.waitForFinished());
    QVERIFY2(!root.isEmpty(), "the child did not start recording");
    // The child turned off automatic removal, so the parent removes the child's root once it knows
    // the path.
    const auto cleanUp = qScopeGuard([root] { QDir(root).removeRecursively(); });
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // The next start finds the slot naming its file, with its sound.
    SettingsStore settings(root + QStringLiteral("/config/avilo/avilo.ini"));
    const QString slotFile = root + QStringLiteral("/data/avilo/Hey Cutie.wav");
    QCOMPARE(PhraseSlots::file(settings, 3), slotFile);
    QFile file(slotFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("cutie"));
}

void TestRecorderWindow::whatIsNoFileIsRefused_data()
{
    // kind is what stands in the target's place: a FIFO, a folder, or a device.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed"); // a new name, or empty for the slot's own file
    QTest::newRow("the slot's file is a FIFO") << "fifo"
                                               << "";
    QTest::newRow("the slot's file is a folder") << "folder"
                                                 << "";
    QTest::newRow("the slot's file is a device") << "device"
                                                 << "";
    QTest::newRow("a new name that is a FIFO") << "fifo"
                                               << "Polly";
    QTest::newRow("a new name that is a folder") << "folder"
                                                 << "Polly";
}

// Never opened, so a FIFO cannot hold the window; refused with a message,
// nothing made.
void TestRecorderWindow::whatIsNoFileIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QString target = m_env->file((typed.isEmpty() ? QStringLiteral("Hey Cutie") : typed) +
                                 QStringLiteral(".wav"));
    if (kind == QLatin1String("device")) {
        // For a device, the slot is pointed at /dev/null instead of replacing a file.
        target = QStringLiteral("/dev/null");
        QVERIFY(PhraseSlots::write(m_env->settings, 3, QStringLiteral("Hey Cutie"), target));
    } else {
        QFile::remove(target);
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);
        else
            QVERIFY(QDir().mkpath(target));
    }
    QVERIFY(open());
    if (!typed.isEmpty()) {
        auto* text1 = rec<QLineEdit>("text1");
        text1->selectAll();
        QTest::keyClicks(text1, typed);
    }
    m_env->dialogs.willAnswer(Answer::Ok);
    record();
    QCOMPARE(m_env->dialogs.shown().size(), 1);
    const auto& shown = m_env->dialogs.shown()[0];
    QCOMPARE(shown.title, title);
    QCOMPARE(shown.style, MessageStyle::Critical);
    QCOMPARE(shown.parent, m_recorder.data());
    QCOMPARE(shown.text, "Nothing can be recorded into " + target +
                             ", because it is not an ordinary file." + QChar(10) +
                             "Type a new name for your phrase or press cancel.");
    QVERIFY(!action("mnuSave")->isEnabled());
    QCOMPARE(rec<QLabel>("Image4")->property("lit").toBool(), false);
    // The recording device only closed: the target was never opened, so a FIFO could not block.
    QCOMPARE(mrec().commands, QStringList{"close"});
    QCOMPARE(rec<QLabel>("Image2")->pos(), QPoint(1920 / 15, 1200 / 15));
    // No backup was made for a target that is not an ordinary file.
    QCOMPARE(QDir(m_env->programDir).entryList({QStringLiteral("temp*")}), QStringList());
    m_recorder->close(); // nothing to ask
    expectChooserEnded();
    // Refusing did not replace the target with an ordinary file.
    QVERIFY(!QFileInfo(target).isFile());
}

void TestRecorderWindow::picturesPressAndComeBack()
{
    QVERIFY(open());
    auto* play = rec<QLabel>("Image1");
    const QPoint rest = play->pos();
    QTest::mousePress(play, Qt::LeftButton);
    // Pressing moves the picture 1 px right and down and shows image 103; releasing puts back its
    // place and image 102.
    QCOMPARE(play->pos(), rest + QPoint(1, 1)); // 10 twips at 96 dpi
    QCOMPARE(play->pixmap().toImage(), QPixmap(QStringLiteral(":/images/103")).toImage());
    QTest::mouseRelease(play, Qt::LeftButton);
    QCOMPARE(play->pos(), rest);
    QCOMPARE(play->pixmap().toImage(), QPixmap(QStringLiteral(":/images/102")).toImage());
    // Record with a message box puts its own button back.
    auto* record = rec<QLabel>("Image2");
    const QPoint recordRest = record->pos();
    // On the slot's own file, Record asks the record-over question during the press. After the
    // box, the button is back at its place, while the picture stays at 104.
    m_env->dialogs.willAnswer(Answer::No);
    QTest::mousePress(record, Qt::LeftButton);
    QCOMPARE(record->pos(), recordRest);
    QCOMPARE(record->pixmap().toImage(), QPixmap(QStringLiteral(":/images/104")).toImage());
}

void TestRecorderWindow::soundLevelsStartTheFirstToolOrSaySorry()
{
    QVERIFY(open());
    action("mnuesound")->trigger();
    // The first sound-level tool that can be started is launched.
    QCOMPARE(m_env->launcher.started.size(), 1);
    QVERIFY(m_env->launcher.started[0].startsWith(QStringLiteral("pavucontrol")));
    // "*" makes every tool missing. Then a message lists the tools tried, starting and ending as
    // checked.
    m_env->launcher.missing = {QStringLiteral("*")};
    m_env->dialogs.willAnswer(Answer::Ok);
    action("mnuesound")->trigger();
    QCOMPARE(m_env->dialogs.shown().size(), 1);
    QVERIFY(m_env->dialogs.shown()[0].text.startsWith(
        QStringLiteral("Sorry... Can't find the file pavucontrol, pwvucontrol")));
    QVERIFY(m_env->dialogs.shown()[0].text.endsWith(QStringLiteral("gnome-control-center  ...")));
    QCOMPARE(m_env->dialogs.shown()[0].style, MessageStyle::OkCancel);
}

void TestRecorderWindow::helpMenuAsksTheViewer()
{
    // Set before opening, so the recorder hands this help file to the viewer.
    m_context->helpFile = QStringLiteral("/help/Parlv");
    QVERIFY(open());
    // Menu titles are compared with their trailing spaces.
    QCOMPARE(rec<QMenu>("mnurecfile")->title(), QStringLiteral("&File    "));
    QCOMPARE(rec<QMenu>("mnuSound")->title(), QStringLiteral("&Sound levels "));
    QCOMPARE(rec<QMenu>("mnuhlp")->title(), QStringLiteral("&Help"));
    QCOMPARE(action("mnuSave")->text(), QStringLiteral("&Save recording"));
    QCOMPARE(action("mnuesound")->text(), QStringLiteral("&Edit sound levels"));
    action("mnucontents")->trigger();
    action("mnufind")->trigger();
    const auto& asked = m_env->help.requests;
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].command, HelpCommand::Contents);
    QCOMPARE(asked[1].command, HelpCommand::Index);
    // The recorder, not the main window, owns the help request.
    QCOMPARE(asked[0].owner, static_cast<QWidget*>(m_recorder.data()));
    QCOMPARE(asked[0].helpFile, QStringLiteral("/help/Parlv"));
    QCOMPARE(action("mnufind")->property("helpContext").toInt(), 50);
}

int main(int argc, char* argv[])
{
    // The application exists before the child check, because the child also shows windows. Fixing
    // 96 dpi makes the twip positions above come out in whole pixels.
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // In child mode, no tests run.
    if (qEnvironmentVariableIsSet(childVariable))
        return recordUntilKilled();
    TestRecorderWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestRecorderWindow.moc"
