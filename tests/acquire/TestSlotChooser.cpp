// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"
#include "PhraseSlots.h"
#include "RecorderWindow.h"
#include "RepeatLoop.h"
#include "SlotChooser.h"
#include "TestEnvironment.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

// The slot chooser on the main window and import, with scripted dialogs.
// At 96 dpi one pixel is 15 twips.
class TestSlotChooser : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void marksSitOnTheirButtons_data();
    void marksSitOnTheirButtons();
    void openingStopsPlayAndShowsTheChooser_data();
    void openingStopsPlayAndShowsTheChooser();
    void cancelLeavesTheChooserKeepingTheChoice();
    void theOtherCommandSwitchesInPlace();
    void importTakesTheFileWhereItLies_data();
    void importTakesTheFileWhereItLies();
    void nextImportStartsInTheLastFolder();
    void markInRecordModeOpensTheRecorder();

private:
    // Looks a child of the main window up by object name; when none is found it logs the name with
    // qWarning and returns null.
    template <typename T> T* child(const char* name)
    {
        T* found = m_main->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qWarning("%s missing", name);
        return found;
    }
    // Clicks the mark label of a slot, named O1 to O8, after checking that it exists and is shown;
    // marks are hidden unless a chooser is up, so a click on a hidden mark would prove nothing.
    void clickMark(int slot);

    // Members are destroyed in reverse order, so the main window goes before the context it was
    // built on, and the environment goes last.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_main;
    // The chooser made in init; the tests read its purpose and chosen slot through it.
    SlotChooser* m_chooser = nullptr;
};

// Lets ChooserPurpose be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(ChooserPurpose)

void TestSlotChooser::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->fakeAudio.holdFiles = true;
    // The defaults give slot 3 the name Hey Cutie, which the import rows that write nothing expect
    // to find unchanged.
    m_env->writeDefaultNames();
    m_env->settings.write(QStringLiteral("startup"), QStringLiteral("mic"), QStringLiteral("no"));
    m_context = std::make_unique<AppContext>(m_env->context());
    m_main = std::make_unique<MainWindow>(*m_context);
    // Built after the main window, on that window's slot picker.
    m_chooser = new SlotChooser(*m_context, m_main->slotPicker());
    m_main->show();
}

void TestSlotChooser::cleanup()
{
    // The window is torn down before the check, so dialogs it raises while closing are counted as
    // problems too.
    m_main.reset();
    QVERIFY2(m_env->dialogs.problems().isEmpty(), qPrintable(m_env->dialogs.problems().join('\n')));
}

void TestSlotChooser::clickMark(int slot)
{
    auto* mark = m_main->findChild<QLabel*>(QStringLiteral("O%1").arg(slot));
    QVERIFY(mark);
    QVERIFY(mark->isVisible());
    QTest::mouseClick(mark, Qt::LeftButton);
}

void TestSlotChooser::marksSitOnTheirButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    // Twips become pixels by dividing by 15 and rounding: O1's 600, 1185, 1575, 150 become 40, 79,
    // 105, 10.
    QTest::newRow("O1") << "O1" << QRect(600, 1185, 1575, 150);
    QTest::newRow("O2") << "O2" << QRect(600, 1785, 1575, 135);
    QTest::newRow("O3") << "O3" << QRect(600, 2370, 1575, 135);
    QTest::newRow("O4") << "O4" << QRect(600, 2955, 1575, 135);
    // O5 sits at 3030 twips, 202 pixels, while O6 to O8 sit at 3000, 200 pixels.
    QTest::newRow("O5") << "O5" << QRect(3030, 1185, 1575, 135);
    QTest::newRow("O6") << "O6" << QRect(3000, 1785, 1575, 135);
    QTest::newRow("O7") << "O7" << QRect(3000, 2400, 1575, 135);
    QTest::newRow("O8") << "O8" << QRect(3000, 2970, 1575, 135);
}

void TestSlotChooser::marksSitOnTheirButtons()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QWidget* mark = m_main->findChild<QWidget*>(name);
    QVERIFY2(mark, qPrintable(name + " missing"));
    QCOMPARE(mark->geometry(), QRect(qRound(twips.x() / 15.0), qRound(twips.y() / 15.0),
                                     qRound(twips.width() / 15.0), qRound(twips.height() / 15.0)));
    // Marks stay hidden until a chooser is opened.
    QVERIFY(!mark->isVisible());
    QCOMPARE(mark->property("helpContext").toInt(), 40);
}

void TestSlotChooser::openingStopsPlayAndShowsTheChooser_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<ChooserPurpose>("purpose");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("record") << "mnu_phrase" << ChooserPurpose::Record
                            << "Choose phrase to record over";
    QTest::newRow("import") << "mnu_import" << ChooserPurpose::Import
                            << "Choose a space for the phrase.";
}

void TestSlotChooser::openingStopsPlayAndShowsTheChooser()
{
    QFETCH(QString, command);
    QFETCH(ChooserPurpose, purpose);
    QFETCH(QString, prompt);
    // Starting phrase 2 first gives the chooser a running repeat loop to stop.
    QTest::mouseClick(child<QPushButton>("C2"), Qt::LeftButton);
    QVERIFY(m_main->repeatLoop().isRepeating());
    auto& player = *m_env->fakeAudio.devices.first();
    // Cleared so that only what opening the chooser sends to the player is compared.
    player.commands.clear();

    m_main->findChild<QAction*>(command)->trigger();
    QCOMPARE(m_chooser->purpose(), purpose);
    QVERIFY(!m_main->repeatLoop().isRepeating());
    // Opening must send exactly one stop and nothing else.
    QCOMPARE(player.commands, QStringList{"stop"});
    QCOMPARE(child<QLabel>("Label4")->text(), prompt);
    QVERIFY(child<QPushButton>("Command1")->isVisible());
    QVERIFY(!child<QScrollBar>("Slider1")->isEnabled());
    // Every phrase button is disabled and every mark shown, so only a mark can take the choice.
    for (int slot = 1; slot <= 8; ++slot) {
        QVERIFY(!m_main->findChild<QPushButton*>(QStringLiteral("C%1").arg(slot))->isEnabled());
        QVERIFY(m_main->findChild<QLabel*>(QStringLiteral("O%1").arg(slot))->isVisible());
    }
    // The menus stay usable while the chooser is up.
    QCOMPARE(m_main->menuState(), MainWindow::MenuState::Free);
    for (const char* name : {"mnu_phrase", "mnu_import", "mnu_exit", "mnu_program", "mnu_about"})
        QVERIFY2(m_main->findChild<QAction*>(QString::fromLatin1(name))->isEnabled(), name);
}

void TestSlotChooser::cancelLeavesTheChooserKeepingTheChoice()
{
    // Slot 6 chosen for an import whose dialog was cancelled.
    m_main->findChild<QAction*>(QStringLiteral("mnu_import"))->trigger();
    // The scripted file dialog will answer with an empty path, as a cancelled dialog does.
    m_env->dialogs.willChooseFile(QString());
    clickMark(6);
    // Reopening import and pressing Command1 backs out of the chooser.
    m_main->findChild<QAction*>(QStringLiteral("mnu_import"))->trigger();
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    // value_or(0) makes an unset slot compare as 0, so this fails unless slot 6 is still held.
    QCOMPARE(m_chooser->chosenSlot().value_or(0), 6);
    QCOMPARE(m_chooser->purpose(), ChooserPurpose::Import);
    // Backing out restores the idle prompt, the slider and the buttons and hides the marks; the
    // repeat loop does not start again.
    QCOMPARE(child<QLabel>("Label4")->text(), QStringLiteral("Click any phrase to start playing"));
    QVERIFY(!child<QPushButton>("Command1")->isVisible());
    QVERIFY(child<QScrollBar>("Slider1")->isEnabled());
    for (int slot = 1; slot <= 8; ++slot) {
        QVERIFY(m_main->findChild<QPushButton*>(QStringLiteral("C%1").arg(slot))->isEnabled());
        QVERIFY(!m_main->findChild<QLabel*>(QStringLiteral("O%1").arg(slot))->isVisible());
    }
    QVERIFY(!m_main->repeatLoop().isRepeating());
}

void TestSlotChooser::theOtherCommandSwitchesInPlace()
{
    m_main->findChild<QAction*>(QStringLiteral("mnu_phrase"))->trigger();
    // Triggering import while the record chooser is up switches purpose and prompt without closing
    // the chooser.
    m_main->findChild<QAction*>(QStringLiteral("mnu_import"))->trigger();
    QCOMPARE(child<QLabel>("Label4")->text(), QStringLiteral("Choose a space for the phrase."));
    m_env->dialogs.willChooseFile(QStringLiteral("/music/Polly.wav"));
    clickMark(5);
    QCOMPARE(m_chooser->chosenSlot().value_or(0), 5);
    // The name is the file's base name without its extension.
    QCOMPARE(PhraseSlots::name(m_env->settings, 5), QStringLiteral("Polly"));
    // Unlike a record choice, an import leaves the main window shown.
    QVERIFY(m_main->isVisible());
}

void TestSlotChooser::importTakesTheFileWhereItLies_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("lastdir");
    QTest::newRow("a file in a folder") << "/music/Polly.wav"
                                        << "Polly"
                                        << "/music/";
    QTest::newRow("a file in the root") << "/hi.wav"
                                        << "hi"
                                        << "/";
    // The name is kept at full length here, unlike in the recorder's text box further down.
    QTest::newRow("a long name is taken whole") << "/music/A phrase name longer than twenty-six.wav"
                                                << "A phrase name longer than twenty-six"
                                                << "/music/";
    QTest::newRow("cancelled: nothing written") << ""
                                                << ""
                                                << "";
    // A path with no slash is not taken: neither the slot nor the last folder is written.
    QTest::newRow("no separator: nothing written") << "Polly.wav"
                                                   << ""
                                                   << "";
}

void TestSlotChooser::importTakesTheFileWhereItLies()
{
    QFETCH(QString, chosen);
    QFETCH(QString, name);
    QFETCH(QString, lastdir);
    // Kept to show that an import that writes nothing leaves slot 3's file as it was.
    const QString oldFile = PhraseSlots::file(m_env->settings, 3);
    // Listed before and after to show that the import uses the file where it lies and adds nothing
    // to the program folder.
    const QStringList before = QDir(m_env->programDir).entryList(QDir::Files);
    m_main->findChild<QAction*>(QStringLiteral("mnu_import"))->trigger();
    m_env->dialogs.willChooseFile(chosen);
    clickMark(3);

    const auto& asked = m_env->dialogs.filesAsked();
    // Exactly one file dialog is asked for per import.
    QCOMPARE(asked.size(), 1);
    // Wave files stay the first choice; every decoded format and any file follow.
    QCOMPARE(
        asked[0].filter.split(QStringLiteral(";;")),
        QStringList({QStringLiteral("Wavs *.wav (*.wav)"),
                     QStringLiteral("Sound files (*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aiff)"),
                     QStringLiteral("All files (*)")}));
    // With no last folder stored yet, the dialog is given no initial folder.
    QCOMPARE(asked[0].initialDir, QString());
    QCOMPARE(asked[0].title, QString());
    if (name.isEmpty()) {
        QCOMPARE(PhraseSlots::name(m_env->settings, 3), QStringLiteral("Hey Cutie"));
        QCOMPARE(PhraseSlots::file(m_env->settings, 3), oldFile);
        QCOMPARE(child<QPushButton>("C3")->text(), QStringLiteral("Hey Cutie"));
    } else {
        QCOMPARE(PhraseSlots::name(m_env->settings, 3), name);
        QCOMPARE(PhraseSlots::file(m_env->settings, 3), chosen);
        QCOMPARE(child<QPushButton>("C3")->text(), name);
    }
    // The last folder keeps its trailing slash, e.g. / for /hi.wav; the rows that write nothing
    // expect an empty value.
    QCOMPARE(m_env->settings.read(QStringLiteral("import"), QStringLiteral("lastdir")), lastdir);
    QCOMPARE(QDir(m_env->programDir).entryList(QDir::Files), before);
    // The chooser has ended either way.
    QVERIFY(!child<QPushButton>("Command1")->isVisible());
    QVERIFY(child<QScrollBar>("Slider1")->isEnabled());
    QVERIFY(child<QPushButton>("C3")->isEnabled());
    QVERIFY(!child<QLabel>("O3")->isVisible());
}

void TestSlotChooser::nextImportStartsInTheLastFolder()
{
    // Two imports of the same file, so the second dialog can be seen to start in the folder the
    // first one stored.
    for (const int slot : {2, 7}) {
        m_main->findChild<QAction*>(QStringLiteral("mnu_import"))->trigger();
        m_env->dialogs.willChooseFile(QStringLiteral("/music/birds/Polly.wav"));
        clickMark(slot);
    }
    QCOMPARE(m_env->dialogs.filesAsked().last().initialDir, QStringLiteral("/music/birds/"));
    // One file in two slots.
    QCOMPARE(PhraseSlots::file(m_env->settings, 2), PhraseSlots::file(m_env->settings, 7));
}

void TestSlotChooser::markInRecordModeOpensTheRecorder()
{
    // Written before a new main window is built, so that the window reads slot 8's long name when
    // it starts.
    PhraseSlots::write(m_env->settings, 8, QStringLiteral("A phrase name longer than twenty-six"),
                       m_env->file(QStringLiteral("long.wav")));
    // The old window is deleted before the new one is made; a new chooser is made too, since the
    // old one was built on the old window's picker.
    delete m_main.release();
    m_main = std::make_unique<MainWindow>(*m_context);
    auto* chooser = new SlotChooser(*m_context, m_main->slotPicker());
    m_main->show();
    // The newest fake device is taken as the new window's player.
    auto& player = *m_env->fakeAudio.devices.last();
    m_main->findChild<QAction*>(QStringLiteral("mnu_phrase"))->trigger();
    QCOMPARE(m_main->cursor().shape(), Qt::ArrowCursor);
    player.commands.clear();
    clickMark(8);

    QCOMPARE(chooser->chosenSlot().value_or(0), 8);
    // Choosing a slot to record over closes the player and sends nothing else.
    QCOMPARE(player.commands, QStringList{"close"});
    RecorderWindow* recorder = chooser->recorder();
    QVERIFY(recorder);
    QVERIFY(recorder->isVisible());
    QVERIFY(!m_main->isVisible());
    auto* text1 = recorder->findChild<QLineEdit*>(QStringLiteral("text1"));
    // The recorder's box gets only the first 26 characters of the 36-character name, all selected
    // so that typing replaces them.
    QCOMPARE(text1->text(), QStringLiteral("A phrase name longer than "));
    QCOMPARE(text1->selectedText(), text1->text());
    QCOMPARE(m_main->cursor().shape(), Qt::ArrowCursor);
    // The chooser waits behind the recorder.
    QVERIFY(!child<QScrollBar>("Slider1")->isEnabled());
    recorder->close();
    // Delivers pending deferred deletions, so that the closed recorder is gone before recorder()
    // is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!chooser->recorder());
    QVERIFY(m_main->isVisible());
    QVERIFY(child<QScrollBar>("Slider1")->isEnabled());
    // The chooser has ended: the main window, the slider and the mark are back in their idle
    // state.
    QVERIFY(!child<QLabel>("O8")->isVisible());
}

QTEST_MAIN(TestSlotChooser)
#include "TestSlotChooser.moc"
