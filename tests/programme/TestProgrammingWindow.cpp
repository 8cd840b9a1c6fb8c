// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpContext.h"
#include "MainWindow.h"
#include "PhraseSlots.h"
#include "PlayList.h"
#include "ProgrammingWindow.h"
#include "RepeatLoop.h"
#include "ScheduleRunner.h"
#include "TestEnvironment.h"
#include "Timer.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace std::chrono_literals;

// The programming window's wiring, with virtual time, scripted dialogs and a
// player that records its commands. At 96 dpi one pixel is 15 twips.
class TestProgrammingWindow : public QObject {
    Q_OBJECT
private slots:
    // The fake audio gets lengths for Hello.wav and Rooster.wav. The C locale keeps number
    // captions such as "0.50" independent of the host locale.
    void init();
    void cleanup();
    void controlsSitWhereTheLayoutPutsThem_data();
    void controlsSitWhereTheLayoutPutsThem();
    void windowPlacementFollowsScreenMode_data();
    void windowPlacementFollowsScreenMode();
    void firstOpeningShowsTheDefaults();
    void loadRestoresTheStoredProgramme();
    void phraseListShowsTheLibrary();
    void barsDriveTheRulesAndTheCaptions();
    void cycleDropTrimsWithTheMessageBox();
    void warningShowsForTwentySeconds();
    void pauseBarIsMirroredAndStored();
    void addAndDeleteAnswerInTheHelpBox();
    void playWithAnEmptyListShowsTheMessage();
    void playRunsAndStoresTheProgramme();
    void programmeEndReturnsToEditing();
    void stopDuringSilence();
    void cancelDuringPlayGoesBackToTheMainWindow();
    void startupSwitchStartsTheProgramme();
    void mainWindowMenuOpensTheWindow();
    void roomForQuickTips();
    void reportsAWindowWithItsTitle();

private:
    ProgrammingWindow& open();
    // Warns with the missing name, so a failing lookup can be traced to the control.
    template <typename T> T* child(const char* name)
    {
        T* found = m_window->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qWarning("%s missing", name);
        return found;
    }
    // The first device the fake audio has opened; a test must have made the player open one before
    // calling this.
    RecordingWaveDevice& player() { return *m_env->fakeAudio.devices.first(); }
    // Integer division truncates: 4455 twips give 297 pixels and 285 give 19.
    QRect twips(int l, int t, int w, int h) { return {l / 15, t / 15, w / 15, h / 15}; }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_main;
    // A QPointer becomes null once the window is deleted, which the cancel test waits for.
    QPointer<ProgrammingWindow> m_window;
};

// Lets ScreenMode be used as a test data column and fetched with QFETCH.
Q_DECLARE_METATYPE(ScreenMode)

void TestProgrammingWindow::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->writeDefaultNames();
    m_env->fakeAudio.lengths[m_env->file(QStringLiteral("Hello.wav"))] = 700;
    m_env->fakeAudio.lengths[m_env->file(QStringLiteral("Rooster.wav"))] = 1400;
    m_context = std::make_unique<AppContext>(m_env->context());
    QLocale::setDefault(QLocale::c());
}

// Deleting a null QPointer does nothing. Any problem the scripted dialogs recorded then fails the
// test.
void TestProgrammingWindow::cleanup()
{
    delete m_window;
    m_main.reset();
    QVERIFY2(m_env->dialogs.problems().isEmpty(), qPrintable(m_env->dialogs.problems().join('\n')));
}

// The main window is created only when a test has not made its own, so tests that set settings
// before it exists still work.
ProgrammingWindow& TestProgrammingWindow::open()
{
    if (!m_main)
        m_main = std::make_unique<MainWindow>(*m_context);
    m_window = ProgrammingWindow::open(*m_context, *m_main);
    return *m_window;
}

void TestProgrammingWindow::controlsSitWhereTheLayoutPutsThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    const auto row = [this](const char* name, int l, int t, int w, int h) {
        QTest::newRow(name) << QString::fromLatin1(name) << twips(l, t, w, h);
    };
    row("play_amt", 360, 690, 4455, 285);
    row("silence_amt", 360, 1680, 4455, 255);
    row("cycle_val", 6000, 2280, 2535, 255);
    row("HScroll1", 6045, 3360, 2535, 255);
    row("HR1", 3240, 360, 615, 255);
    row("Min2", 4080, 1320, 615, 255);
    row("cycle_cap", 7440, 1920, 615, 255);
    row("Label22", 7470, 3000, 495, 255);
    row("List1", 360, 2400, 3255, 1425);
    row("List2", 360, 4440, 3255, 1230);
    row("Command3", 3840, 2880, 855, 495);
    row("Command4", 3840, 4800, 855, 495);
    row("Command1", 5760, 5160, 1215, 495);
    row("Command2", 7440, 5160, 1095, 495);
    row("Command5", 6720, 5760, 975, 375);
    row("hlp2", 5640, 120, 3375, 1695);
    row("Hlp", 0, 3840, 4935, 495);
    row("Label50", 6090, 240, 2775, 1455);
    row("Check1", 600, 5925, 210, 195);
    row("Image1", 345, 705, 4485, 285);
    row("Image4", 5985, 3345, 2565, 285);
}

// Truncating twips can put a control one pixel off on each axis, so the top-left may differ by 2
// in total and each size by 1.
void TestProgrammingWindow::controlsSitWhereTheLayoutPutsThem()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    open();
    auto* control = m_window->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name + " missing"));
    // Twips round to pixels: a pixel either way.
    QVERIFY2(
        (control->geometry().topLeft() - place.topLeft()).manhattanLength() <= 2,
        qPrintable(QStringLiteral("%1 at %2,%3").arg(name).arg(control->x()).arg(control->y())));
    QVERIFY(std::abs(control->width() - place.width()) <= 1);
    QVERIFY(std::abs(control->height() - place.height()) <= 1);
    QCOMPARE(m_window->size(), QSize(606, 416));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Programming - Parlavo!"));
}

void TestProgrammingWindow::windowPlacementFollowsScreenMode_data()
{
    QTest::addColumn<ScreenMode>("mode");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("tall screen: a 7.2th") << ScreenMode::Tall << QPoint(142, 107);
    QTest::newRow("small screen: a 50th") << ScreenMode::Small << QPoint(20, 15);
}

void TestProgrammingWindow::windowPlacementFollowsScreenMode()
{
    QFETCH(ScreenMode, mode);
    // Set before opening, since the window is placed when it opens.
    m_context->screenMode = mode;
    open();
    QTEST(m_window->pos(), "place");
}

// 120 minutes show as 2 hours 0, and 30 as 0 and 30. The silence maximum is 720 - 120 = 600 and
// the cycle maximum 8. The main window is hidden while this window is open.
void TestProgrammingWindow::firstOpeningShowsTheDefaults()
{
    open();
    QCOMPARE(child<QScrollBar>("play_amt")->value(), 120);
    QCOMPARE(child<QScrollBar>("play_amt")->minimum(), 1);
    QCOMPARE(child<QLabel>("HR1")->text(), QStringLiteral("2"));
    QCOMPARE(child<QLabel>("Min1")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLabel>("HR2")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLabel>("Min2")->text(), QStringLiteral("30"));
    QCOMPARE(child<QScrollBar>("silence_amt")->maximum(), 600);
    QCOMPARE(child<QScrollBar>("cycle_val")->maximum(), 8);
    QCOMPARE(child<QLabel>("cycle_cap")->text(), QStringLiteral("3"));
    QCOMPARE(child<QLabel>("Label22")->text(), QStringLiteral("1"));
    QCOMPARE(child<QScrollBar>("HScroll1")->value(), 1000);
    auto* list2 = child<QListWidget>("List2");
    QCOMPARE(list2->count(), 4);
    QCOMPARE(list2->item(3)->text(), QStringLiteral("Hello"));
    auto* list1 = child<QListWidget>("List1");
    QCOMPARE(list1->count(), 8);
    QCOMPARE(list1->item(7)->text(), QStringLiteral("Go ahead Punk, Make my Day"));
    QCOMPARE(child<QLabel>("Label50")->text(),
             QStringLiteral("Zero cycles mean that one phrase will be played once.  One cycle "
                            "means that up to two phrases will be played twice and so on... "));
    QVERIFY(child<QLabel>("hlp2")->isHidden());
    QVERIFY(!child<QPushButton>("Command5")->isEnabled());
    QVERIFY(child<QLabel>("status")->isHidden());
    QVERIFY(m_main->isHidden());
}

// P 719 leaves a silence maximum of 1, so S drops from 30 to 1. "abc" reads as 0 cycles. "nobody"
// is left out because no slot bears it, so one entry remains. "Hi" renames slot 2, the list's
// second row.
void TestProgrammingWindow::loadRestoresTheStoredProgramme()
{
    const auto store = [this](const char* key, const char* value) {
        m_env->settings.write(QStringLiteral("cycle"), QString::fromLatin1(key),
                              QString::fromLatin1(value));
    };
    store("play_amt", "719"); // S and the cycles drop; the play warning is reset at load
    store("silence_amt", "30");
    store("cycle_val", "abc");
    store("playitem0", "Rooster");
    store("playitem1", "nobody");
    m_env->settings.write(QStringLiteral("words"), QStringLiteral("word2"), QStringLiteral("Hi"));
    open();
    QCOMPARE(child<QScrollBar>("play_amt")->value(), 719);
    QCOMPARE(child<QScrollBar>("silence_amt")->value(), 1);
    QCOMPARE(child<QScrollBar>("cycle_val")->value(), 0);
    QCOMPARE(child<QLabel>("HR1")->text(), QStringLiteral("11"));
    QCOMPARE(child<QLabel>("Min1")->text(), QStringLiteral("59"));
    QCOMPARE(child<QListWidget>("List2")->count(), 1);
    QCOMPARE(child<QListWidget>("List2")->item(0)->text(), QStringLiteral("Rooster"));
    QCOMPARE(child<QListWidget>("List1")->item(1)->text(), QStringLiteral("Hi"));
    QVERIFY(child<QLabel>("hlp2")->isHidden());
    QVERIFY(!child<QLabel>("Label50")->isHidden());
}

void TestProgrammingWindow::phraseListShowsTheLibrary()
{
    m_main = std::make_unique<MainWindow>(*m_context);
    // Written after the main window has shown its names: the list takes the
    // phrase's name from the library, not from a button.
    m_env->settings.write(QStringLiteral("words"), QStringLiteral("word2"), QStringLiteral("Hi"));
    open();
    QCOMPARE(child<QListWidget>("List1")->item(1)->text(), QStringLiteral("Hi"));
    QCOMPARE(child<QListWidget>("List1")->item(2)->text(), QStringLiteral("Hey Cutie"));
}

void TestProgrammingWindow::barsDriveTheRulesAndTheCaptions()
{
    open();
    auto* play = child<QScrollBar>("play_amt");
    m_env->dialogs.willAnswer(Answer::Ok); // the trim's box
    play->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(play->value(), 150);
    QCOMPARE(child<QLabel>("HR1")->text(), QStringLiteral("2"));
    QCOMPARE(child<QLabel>("Min1")->text(), QStringLiteral("30"));
    QCOMPARE(child<QScrollBar>("silence_amt")->maximum(), 570);
    QCOMPARE(child<QScrollBar>("cycle_val")->maximum(), 7);
    play->setValue(719);
    QCOMPARE(child<QScrollBar>("silence_amt")->value(), 1);
    QCOMPARE(child<QScrollBar>("cycle_val")->value(), 1);
    QCOMPARE(child<QLabel>("cycle_cap")->text(), QStringLiteral("1"));
    QVERIFY(!child<QLabel>("hlp2")->isHidden());
    QVERIFY(child<QLabel>("Label50")->isHidden());
    // A dropped cycle count trimmed the four "Hello" to two, under one box.
    QCOMPARE(child<QListWidget>("List2")->count(), 2);
    QCOMPARE(m_env->dialogs.shown().size(), 1);
}

// From 3 cycles to 1 the capacity is 2, so the default four entries are cut to two. The box uses
// "\r" as its line break.
void TestProgrammingWindow::cycleDropTrimsWithTheMessageBox()
{
    open();
    m_env->dialogs.willAnswer(Answer::Ok);
    child<QScrollBar>("cycle_val")->setValue(1);
    QCOMPARE(child<QListWidget>("List2")->count(), 2);
    QCOMPARE(m_env->dialogs.shown().size(), 1);
    const auto& box = m_env->dialogs.shown().first();
    QCOMPARE(box.title, QStringLiteral("Programming - Parlavo!"));
    QCOMPARE(box.style, MessageStyle::Critical);
    QCOMPARE(box.text, QStringLiteral("You are deleting items from your play list!\rThe maximum "
                                      "number of phrases in your Play List\rcan only exceed the "
                                      "number of Cycle Times by one!"));
}

// At 120 and 600 only one cycle fits. The warning's time is virtual: 19999 ms leave it showing and
// the next millisecond hides it.
void TestProgrammingWindow::warningShowsForTwentySeconds()
{
    open();
    auto* warning = child<QLabel>("hlp2");
    m_env->dialogs.willAnswer(Answer::Ok); // the cycles drop to 1: the trim's box
    child<QScrollBar>("silence_amt")->setValue(600);
    QVERIFY(!warning->isHidden());
    QVERIFY(warning->text().startsWith(QStringLiteral("With your current Time To Have Silence")));
    m_env->time.advance(19999ms);
    QVERIFY(!warning->isHidden());
    m_env->time.advance(1ms);
    QVERIFY(warning->isHidden());
    QVERIFY(!child<QLabel>("Label50")->isHidden());
    // A click on it hides it too.
    child<QScrollBar>("play_amt")->setValue(719);
    QVERIFY(!warning->isHidden());
    QTest::mouseClick(warning, Qt::LeftButton);
    QVERIFY(warning->isHidden());
}

// Every value is mirrored in three places: the window's caption, the main window's caption and
// slider with the repeat loop's pause, and the "misc/lop" setting as an integer string; 250 shows
// as "0.25".
void TestProgrammingWindow::pauseBarIsMirroredAndStored()
{
    open();
    auto* pause = child<QScrollBar>("HScroll1");
    for (int value : {0, 250, 10000}) {
        pause->setValue(value);
        const QString text = QString::number(value / 1000.0, 'f', 2);
        QCOMPARE(child<QLabel>("Label22")->text(), text);
        QCOMPARE(m_main->findChild<QLabel*>(QStringLiteral("L5"))->text(), text);
        QCOMPARE(m_main->findChild<QScrollBar*>(QStringLiteral("Slider1"))->value(), value);
        QCOMPARE(m_main->repeatLoop().pause(), value);
        QCOMPARE(m_env->settings.read(QStringLiteral("misc"), QStringLiteral("lop")),
                 QString::number(value));
    }
}

// A stored cycle_val of 5 gives room for six entries. Both the widget and the play list are
// emptied, so the test starts from nothing.
void TestProgrammingWindow::addAndDeleteAnswerInTheHelpBox()
{
    m_env->settings.write(QStringLiteral("cycle"), QStringLiteral("cycle_val"),
                          QStringLiteral("5"));
    open();
    auto* help = child<QLabel>("Hlp");
    auto* list1 = child<QListWidget>("List1");
    auto* list2 = child<QListWidget>("List2");
    auto* add = child<QPushButton>("Command3");
    auto* del = child<QPushButton>("Command4");
    list2->clear(); // nothing is stored yet but the defaults; start empty
    m_window->playList().replace({});

    QTest::mouseClick(del, Qt::LeftButton);
    QCOMPARE(help->text(), QStringLiteral("You must Add an Item from the list Above before you "
                                          "can delete anything!"));
    QVERIFY(!help->isHidden());
    QVERIFY(child<QLabel>("Label46")->isHidden());
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(help->text(),
             QStringLiteral("You must select an Item from the list Above to Add to list Below."));
    m_env->time.advance(6s);
    QVERIFY(help->isHidden());
    QVERIFY(!child<QLabel>("Label46")->isHidden());

    // Three adds from row 6 and one from row 0 give four entries, with "Hello" last.
    list1->setCurrentRow(6);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(add, Qt::LeftButton);
    list1->setCurrentRow(0);
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(list2->count(), 4);
    QCOMPARE(list2->item(3)->text(), QStringLiteral("Hello"));
    QVERIFY(list1->item(0)->isSelected());

    QTest::mouseClick(del, Qt::LeftButton);
    QCOMPARE(
        help->text(),
        QStringLiteral("You must select an Item from the list Below first!  Then press Delete."));
    // setCurrentRow also selects row 1, so rows 1 and 3 go. That leaves rows 0 and 2 of "Rooster",
    // "Rooster", "Rooster", "Hello".
    list2->setCurrentRow(1);
    list2->item(3)->setSelected(true);
    QTest::mouseClick(del, Qt::LeftButton);
    QVERIFY(help->isHidden());
    QCOMPARE(m_window->playList().entries(), (QStringList{"Rooster", "Rooster"}));
    QCOMPARE(list2->count(), 2);
    QCOMPARE(list2->currentRow(), -1);
}

// Renaming slot 1 to "Hi" means no slot bears the default "Hello" entries, so the list loads empty
// and nothing is stored on Play.
void TestProgrammingWindow::playWithAnEmptyListShowsTheMessage()
{
    m_env->settings.write(QStringLiteral("words"), QStringLiteral("word1"), QStringLiteral("Hi"));
    open();
    QCOMPARE(child<QListWidget>("List2")->count(), 0);
    m_env->dialogs.willAnswer(Answer::Ok);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(m_env->dialogs.shown().size(), 1);
    const auto& box = m_env->dialogs.shown().first();
    QCOMPARE(box.title, QStringLiteral("Programming - Parlavo!"));
    QCOMPARE(box.style, MessageStyle::Critical);
    QCOMPARE(box.text, QStringLiteral("You must add phrases to to your play list\rbefore you can "
                                      "play anything!"));
    QVERIFY(child<QPushButton>("Command5")->isEnabled());
    QVERIFY(child<QPushButton>("Command1")->isEnabled());
    QVERIFY(child<QLabel>("status")->isHidden());
    QVERIFY(!m_env->settings.read(QStringLiteral("cycle"), QStringLiteral("play_amt")).size());
    // Stop then fills the list with what is stored: empty lines for missing keys.
    QTest::mouseClick(child<QPushButton>("Command5"), Qt::LeftButton);
    QCOMPARE(child<QListWidget>("List2")->count(), 4);
    QCOMPARE(child<QListWidget>("List2")->item(0)->text(), QString());
}

// A stored "500" sets the pause bar and shows as "0.50". Dropping to 1 cycle cuts the list to two
// entries, and Play then stores them along with the bars. Only play_amt, silence_amt, cycle_val
// and the listed keys are checked, and playitem2 must be empty.
void TestProgrammingWindow::playRunsAndStoresTheProgramme()
{
    m_env->settings.write(QStringLiteral("misc"), QStringLiteral("lop"), QStringLiteral("500"));
    open();
    m_env->dialogs.willAnswer(Answer::Ok); // the trim's box
    child<QScrollBar>("cycle_val")->setValue(1);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(m_env->settings.read(QStringLiteral("cycle"), QStringLiteral("cycle_val")),
             QStringLiteral("1"));
    QCOMPARE(m_env->settings.read(QStringLiteral("cycle"), QStringLiteral("playitem1")),
             QStringLiteral("Hello"));
    QCOMPARE(m_env->settings.read(QStringLiteral("cycle"), QStringLiteral("playitem2")), QString());
    for (const char* name : {"play_amt", "silence_amt", "cycle_val", "Command1", "Command3",
                             "Command4", "List1", "List2", "Image1", "Image2", "Image3"})
        QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
    for (const char* name : {"HScroll1", "Command2", "Command5", "Check1"})
        QVERIFY2(child<QWidget>(name)->isEnabled(), name);
    QVERIFY(!child<QLabel>("status")->isHidden());
    QVERIFY(!child<QLabel>("Label45")->isHidden());
    QVERIFY(child<QLabel>("status")->text().startsWith(QStringLiteral(" Now Playing:   Hello")));
    QCOMPARE(child<QScrollBar>("HScroll1")->value(), 500);
    QCOMPARE(child<QLabel>("Label22")->text(), QStringLiteral("0.50"));
    QCOMPARE(m_main->findChild<QLabel*>(QStringLiteral("L5"))->text(), QStringLiteral("0.50"));
    QCOMPARE(child<QListWidget>("List2")->count(), 1);
    // The player is commanded only once virtual time moves on.
    m_env->time.advance(1ms);
    QVERIFY(player().commands.contains(QStringLiteral("play")));
    QVERIFY(m_main->repeatLoop().isRepeating());
}

// One minute of play with 0 cycles means a single phrase played once, so 60 s of virtual time
// reach the end.
void TestProgrammingWindow::programmeEndReturnsToEditing()
{
    m_env->settings.write(QStringLiteral("cycle"), QStringLiteral("play_amt"), QStringLiteral("1"));
    m_env->settings.write(QStringLiteral("cycle"), QStringLiteral("cycle_val"),
                          QStringLiteral("0"));
    open();
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    m_env->time.advance(60s);
    QVERIFY(child<QLabel>("status")->isHidden());
    QVERIFY(child<QPushButton>("Command1")->isEnabled());
    QVERIFY(child<QPushButton>("Command5")->isEnabled());
    QVERIFY(!child<QScrollBar>("HScroll1")->isEnabled());
    QCOMPARE(child<QLabel>("Label22")->text(), QStringLiteral("1"));
    QCOMPARE(child<QListWidget>("List2")->count(), 1);
    QVERIFY(!m_main->repeatLoop().isRepeating());
    // Stop after the end stops a sounding repetition and reloads the list.
    QTest::mouseClick(child<QPushButton>("Command5"), Qt::LeftButton);
    QCOMPARE(player().commands.last(), QStringLiteral("stop"));
    QVERIFY(!child<QPushButton>("Command5")->isEnabled());
    QVERIFY(!child<QScrollBar>("HScroll1")->isEnabled());
}

// With one minute of play and the default 30 of silence, 90 s fall inside the silence. After Stop,
// a day of virtual time brings no new player command, so the pending timers must have been
// dropped.
void TestProgrammingWindow::stopDuringSilence()
{
    m_env->settings.write(QStringLiteral("cycle"), QStringLiteral("play_amt"), QStringLiteral("1"));
    open();
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    m_env->time.advance(90s);
    QVERIFY(child<QLabel>("status")->text().startsWith(QStringLiteral(" Now Enjoying Silence!")));
    QTest::mouseClick(child<QPushButton>("Command5"), Qt::LeftButton);
    QVERIFY(child<QLabel>("status")->isHidden());
    QCOMPARE(child<QListWidget>("List2")->count(), 4);
    QVERIFY(child<QPushButton>("Command1")->isEnabled());
    const int commands = static_cast<int>(player().commands.size());
    m_env->time.advance(24h);
    QCOMPARE(player().commands.size(), commands);
    // Play starts again from the first entry.
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(m_window->runner().phase(), 1);
}

// QTRY_VERIFY processes events while waiting, so a window deleted later through the event loop is
// still seen to go. Leaving restores the main window, closes the player, resets the busy cursor
// and stops any later commands.
void TestProgrammingWindow::cancelDuringPlayGoesBackToTheMainWindow()
{
    open();
    m_main->setCursor(Qt::BusyCursor);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    m_env->time.advance(5s);
    QTest::mouseClick(child<QPushButton>("Command2"), Qt::LeftButton);
    QTRY_VERIFY(m_window.isNull());
    QVERIFY(!player().isOpen());
    QVERIFY(!m_main->isHidden());
    QCOMPARE(m_main->cursor().shape(), Qt::ArrowCursor);
    const int commands = static_cast<int>(player().commands.size());
    m_env->time.advance(24h);
    QCOMPARE(player().commands.size(), commands);
}

// A stored startup switch makes opening start the programme at once; exactly one play command
// follows 1 ms later.
void TestProgrammingWindow::startupSwitchStartsTheProgramme()
{
    m_env->settings.write(QStringLiteral("startup"), QStringLiteral("program"),
                          QStringLiteral("1"));
    m_main = std::make_unique<MainWindow>(*m_context);
    m_window = ProgrammingWindow::open(*m_context, *m_main);
    QVERIFY(m_main->isHidden());
    QVERIFY(child<QPushButton>("Command5")->isEnabled());
    QCOMPARE(m_window->runner().state(), ScheduleRunner::State::Playing);
    m_env->time.advance(1ms);
    QCOMPARE(player().commands.count(QStringLiteral("play")), 1);
}

// After C1 is clicked and the menu opens the window, the player is closed and the repeat loop
// stopped. The main window keeps its busy cursor until the programming window closes.
void TestProgrammingWindow::mainWindowMenuOpensTheWindow()
{
    m_main = std::make_unique<MainWindow>(*m_context);
    m_main->setProgrammeOpener([this] { m_window = ProgrammingWindow::open(*m_context, *m_main); });
    m_main->show();
    m_main->findChild<QPushButton*>(QStringLiteral("C1"))->click();
    m_main->findChild<QAction*>(QStringLiteral("mnu_program"))->trigger();
    QVERIFY(m_window);
    QVERIFY(m_main->isHidden());
    QVERIFY(!player().isOpen());
    QVERIFY(!m_main->repeatLoop().isRepeating());
    QCOMPARE(m_main->cursor().shape(), Qt::BusyCursor);
    QVERIFY(m_main->findChild<QAction*>(QStringLiteral("mnu_program"))->isEnabled());
    m_window->close();
    QVERIFY(!m_main->isHidden());
    QCOMPARE(m_main->cursor().shape(), Qt::ArrowCursor);
}

// The stored 1 checks the box, and unchecking it stores "0". The help context is 80 for the window
// and for List2, and 0 for Command5.
void TestProgrammingWindow::roomForQuickTips()
{
    m_env->settings.write(QStringLiteral("cycletips"), QStringLiteral("val"), QStringLiteral("1"));
    open();
    auto* check = child<QCheckBox>("Check1");
    QVERIFY(check->isChecked());
    QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(m_env->settings.read(QStringLiteral("cycletips"), QStringLiteral("val")),
             QStringLiteral("0"));
    QVERIFY(child<QPlainTextEdit>("TipText")->isHidden());
    QCOMPARE(child<QPlainTextEdit>("TipText")->toPlainText(), QStringLiteral("Text1"));
    for (const char* name : {"Image1", "Image2", "Image3", "Image4"})
        QVERIFY(child<QWidget>(name));
    QCOMPARE(HelpContext::of(m_window), 80);
    QCOMPARE(HelpContext::of(child<QWidget>("List2")), 80);
    QCOMPARE(HelpContext::of(child<QWidget>("Command5")), 0);
}

// A screen reader announces a window, not a "filler".
void TestProgrammingWindow::reportsAWindowWithItsTitle()
{
    // The accessible name must be the window title.
    open();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(m_window.data());
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Window);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Programming - Parlavo!"));
    // Its controls keep their own roles.
    QAccessibleInterface* play =
        QAccessible::queryAccessibleInterface(child<QPushButton>("Command1"));
    QCOMPARE(play->role(), QAccessible::Button);
}

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestProgrammingWindow)
#include "TestProgrammingWindow.moc"
