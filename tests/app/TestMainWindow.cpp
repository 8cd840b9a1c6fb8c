// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContextHelpKey.h"
#include "MainWindow.h"
#include "PhraseSlots.h"
#include "RepeatLoop.h"
#include "TestEnvironment.h"
#include "TitleMarquee.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace std::chrono_literals;

// The window's control of that type and name; a missing one fails the test
// function with the control's name instead of crashing the whole run.
#define CONTROL(Type, name)                                                                        \
    ({                                                                                             \
        auto* control_ = window().findChild<Type*>(QString::fromLatin1(name));                     \
        QVERIFY2(control_, qPrintable(QString::fromLatin1(name) + QStringLiteral(" missing")));    \
        control_;                                                                                  \
    })

// The main window's wiring, with virtual time and a player that records
// what it is told. At 96 dpi one pixel is 15 twips.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Run around every test function and every data row: init builds a fresh environment and
    // context, and cleanup destroys the window and fails the test on any problem the dialogs
    // recorded.
    void init();
    void cleanup();
    // Each _data function fills Qt Test's table, and the function of the same name runs once per
    // row, reading the columns with QFETCH.
    void controlsSitWhereTheLayoutPutsThem_data();
    void controlsSitWhereTheLayoutPutsThem();
    void windowPlacementFollowsScreenMode_data();
    void windowPlacementFollowsScreenMode();
    void loadShowsSlotNamesAndFillsMissingFiles();
    void aStoredPhraseShowsOnItsButton();
    void startupCheckMarkFollowsTheSetting_data();
    void startupCheckMarkFollowsTheSetting();
    void startupCheckMarkToggleWritesTheSetting();
    void menusHaveTheirTitlesAndItems();
    void phraseButtonStartsTheRepeat();
    void pauseBarShowsSeconds_data();
    void pauseBarShowsSeconds();
    void pauseBarSetsTheGapOfTheRepeats();
    void stopButtonPressReleaseAndClick();
    void menuCommandsRunInsideTheBusyFrame_data();
    void menuCommandsRunInsideTheBusyFrame();
    void titleScrollsTwiceThenSettles();
    void repeatsKeepTimeWhileTheTitleScrolls();
    void closingReleasesThePlayerAndEndsTheProgram();
    void helpCommandsAskTheViewer_data();
    void helpCommandsAskTheViewer();
    void aboutIsModalAndHoldsTheMenus();
    void f1AsksForTheTopicInUse_data();
    void f1AsksForTheTopicInUse();
    void f1InAMenuAsksForTheCommandsTopic_data();
    void f1InAMenuAsksForTheCommandsTopic();

private:
    // Builds the window lazily on the first call, so a test can change settings, screen size or
    // context fields before the window reads them.
    MainWindow& window();
    // Clicks OK on the modal about box once its own event loop runs.
    void closeAboutBoxSoon(const std::function<void()>& whileOpen = {});
    // The first device the fake audio created, which the tests treat as the phrase player. It
    // needs a device to exist, so each test builds the window before calling it.
    RecordingWaveDevice& player() { return *m_env->fakeAudio.devices.first(); }

    // Declared in this order so that destruction runs window, then context, then environment; the
    // window holds a reference to the context.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_window;
};

// Lets ScreenMode serve as a column type in addColumn and QFETCH.
Q_DECLARE_METATYPE(ScreenMode)

void TestMainWindow::init()
{
    m_env = std::make_unique<TestEnvironment>();
    // Default slot names; the load test expects them on the buttons, such as Hello on C1.
    m_env->writeDefaultNames();
    // Phrase lengths in ms that the fake audio reports. With the 1 s start pause they give the
    // repeat interval: 700 + 1000 = 1700 ms for Hello and 1400 + 1000 = 2400 ms for Rooster.
    m_env->fakeAudio.lengths[m_env->file(QStringLiteral("Hello.wav"))] = 700;
    m_env->fakeAudio.lengths[m_env->file(QStringLiteral("Rooster.wav"))] = 1400;
    // Copied to the heap so tests can alter screenMode or helpFile before window() builds the
    // window.
    m_context = std::make_unique<AppContext>(m_env->context());
    // A fixed help file that the help tests compare against each request.
    m_context->helpFile = QStringLiteral("/opt/parlavo/share/parlavo/help/Parlv.qch");
    // The C locale, so the pause label formats as 1.00 with a point.
    QLocale::setDefault(QLocale::c());
}

void TestMainWindow::cleanup()
{
    // The window goes before the check, so the check also covers its teardown.
    m_window.reset();
    // Any problem the fake dialogs recorded fails the test, listed one per line.
    QVERIFY2(m_env->dialogs.problems().isEmpty(), qPrintable(m_env->dialogs.problems().join('\n')));
}

MainWindow& TestMainWindow::window()
{
    // Built only once per test function; later calls return the same window.
    if (!m_window)
        m_window = std::make_unique<MainWindow>(*m_context);
    return *m_window;
}

void TestMainWindow::controlsSitWhereTheLayoutPutsThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    // Expected geometry in twips. The test divides each field by 15, so C1's (240, 840, 2160, 525)
    // becomes (16, 56, 144, 35) pixels.
    QTest::newRow("C1") << "C1" << QRect(240, 840, 2160, 525);
    QTest::newRow("C2") << "C2" << QRect(240, 1440, 2175, 510);
    QTest::newRow("C3") << "C3" << QRect(240, 2040, 2175, 495);
    QTest::newRow("C4") << "C4" << QRect(240, 2640, 2175, 495);
    // C5 sits 15 twips lower than C1: y 855 becomes 57 pixels against C1's 56.
    QTest::newRow("C5") << "C5" << QRect(2760, 855, 2175, 495);
    QTest::newRow("C6") << "C6" << QRect(2760, 1440, 2175, 495);
    QTest::newRow("C7") << "C7" << QRect(2760, 2040, 2175, 495);
    QTest::newRow("C8") << "C8" << QRect(2760, 2640, 2175, 495);
    QTest::newRow("Label4") << "Label4" << QRect(1695, 105, 1845, 480);
    QTest::newRow("Label1") << "Label1" << QRect(600, 3240, 4095, 255);
    QTest::newRow("L5") << "L5" << QRect(2715, 3240, 630, 255);
    QTest::newRow("Label2") << "Label2" << QRect(360, 3360, 255, 375);
    QTest::newRow("Label3") << "Label3" << QRect(4680, 3360, 255, 255);
    QTest::newRow("Slider1") << "Slider1" << QRect(585, 3480, 3975, 255);
    // Image1 and Command1 share the top-left (136, 272) in pixels and differ only in size.
    QTest::newRow("Image1") << "Image1" << QRect(2040, 4080, 1080, 540);
    QTest::newRow("Command1") << "Command1" << QRect(2040, 4080, 1095, 615);
}

void TestMainWindow::controlsSitWhereTheLayoutPutsThem()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QWidget* control = window().findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name + " missing"));
    // Each field is rounded on its own. Every value in the table is a multiple of 15, so none
    // actually rounds.
    const QRect px(qRound(twips.x() / 15.0), qRound(twips.y() / 15.0), qRound(twips.width() / 15.0),
                   qRound(twips.height() / 15.0));
    // geometry() is relative to the parent, so this checks placement inside the window, not on the
    // screen.
    QCOMPARE(control->geometry(), px);
}

void TestMainWindow::windowPlacementFollowsScreenMode_data()
{
    QTest::addColumn<ScreenMode>("mode");
    QTest::addColumn<QPoint>("topLeft");
    // On the fake 1200x900 screen: 1200/4 = 300 and 900/6 = 150 for Tall; 1200/5 = 240 and 900/7 =
    // 128, by integer division, for Small.
    QTest::newRow("tall screen: a quarter across, a sixth down")
        << ScreenMode::Tall << QPoint(1200 / 4, 900 / 6);
    QTest::newRow("small screen: a fifth across, a seventh down")
        << ScreenMode::Small << QPoint(1200 / 5, 900 / 7);
}

void TestMainWindow::windowPlacementFollowsScreenMode()
{
    QFETCH(ScreenMode, mode);
    QFETCH(QPoint, topLeft);
    // Both are set before the first window() call, which builds the window whose position is
    // checked.
    m_env->screen.size = QSize(1200, 900);
    m_context->screenMode = mode;
    QCOMPARE(window().pos(), topLeft);
}

void TestMainWindow::loadShowsSlotNamesAndFillsMissingFiles()
{
    // Slot 3 gets its own name and file, and the file must stay exactly as written.
    PhraseSlots::write(m_env->settings, 3, QStringLiteral("Polly"),
                       QStringLiteral("/mine/polly.wav"));
    // Slot 6's name is emptied: its button shows no text, and its file becomes the environment
    // folder's path plus .wav.
    m_env->settings.write(QStringLiteral("words"), QStringLiteral("word6"), QString());
    window();
    QCOMPARE(CONTROL(QPushButton, "C1")->text(), QStringLiteral("Hello"));
    QCOMPARE(CONTROL(QPushButton, "C3")->text(), QStringLiteral("Polly"));
    QCOMPARE(CONTROL(QPushButton, "C6")->text(), QString());
    QCOMPARE(CONTROL(QPushButton, "C8")->text(), QStringLiteral("Go ahead Punk, Make my Day"));
    // Files that were not set are filled from the slot name in the environment's folder, as with
    // slot 8's name plus .wav.
    QCOMPARE(PhraseSlots::file(m_env->settings, 1), m_env->file(QStringLiteral("Hello.wav")));
    QCOMPARE(PhraseSlots::file(m_env->settings, 3), QStringLiteral("/mine/polly.wav"));
    QCOMPARE(PhraseSlots::file(m_env->settings, 6), m_env->file(QStringLiteral(".wav")));
    QCOMPARE(PhraseSlots::file(m_env->settings, 8),
             m_env->file(QStringLiteral("Go ahead Punk, Make my Day.wav")));
    // At load the title still holds its wide gap; the marquee later settles it to a single space.
    QCOMPARE(window().windowTitle(), QStringLiteral("Parlavo!        Version 3.0"));
    // Nothing plays at load: the stop image is disabled, Command1 is hidden and the slot marks O1,
    // O5 and O8 are hidden.
    QVERIFY(!CONTROL(QWidget, "Image1")->isEnabled());
    QVERIFY(CONTROL(QWidget, "Command1")->isHidden());
    QVERIFY(CONTROL(QLabel, "O1")->isHidden());
    QVERIFY(CONTROL(QLabel, "O5")->isHidden());
    QVERIFY(CONTROL(QLabel, "O8")->isHidden());
}

void TestMainWindow::startupCheckMarkFollowsTheSetting_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("checked");
    // The setting is read as a number, so 01 counts as 1, while a non-number or a missing key
    // leaves the item unchecked.
    QTest::newRow("1") << "1" << true;
    QTest::newRow("01 reads as 1") << "01" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("not a number") << "yes" << false;
    QTest::newRow("missing") << QString() << false;
}

void TestMainWindow::startupCheckMarkFollowsTheSetting()
{
    QFETCH(QString, program);
    QFETCH(bool, checked);
    // A null program leaves the key unwritten, for the missing row.
    if (!program.isNull())
        m_env->settings.write(QStringLiteral("startup"), QStringLiteral("program"), program);
    window();
    QCOMPARE(CONTROL(QAction, "mnu_PPD")->isChecked(), checked);
}

void TestMainWindow::startupCheckMarkToggleWritesTheSetting()
{
    window();
    QAction* item = CONTROL(QAction, "mnu_PPD");
    // Each trigger flips the check and writes 1 or 0 at once.
    item->trigger();
    QVERIFY(item->isChecked());
    QCOMPARE(m_env->settings.read(QStringLiteral("startup"), QStringLiteral("program")),
             QStringLiteral("1"));
    item->trigger();
    QVERIFY(!item->isChecked());
    QCOMPARE(m_env->settings.read(QStringLiteral("startup"), QStringLiteral("program")),
             QStringLiteral("0"));
    QVERIFY(player().commands.isEmpty()); // playback untouched
}

void TestMainWindow::menusHaveTheirTitlesAndItems()
{
    // Exactly three top-level menus, with the spacing and accelerators of their titles compared
    // verbatim.
    const QList<QAction*> menus = window().menuBar()->actions();
    QCOMPARE(menus.size(), 3);
    QCOMPARE(menus[0]->text(), QStringLiteral(" Phrase &Options   "));
    QCOMPARE(menus[1]->text(), QStringLiteral("&Program   "));
    QCOMPARE(menus[2]->text(), QStringLiteral("  &Help  "));
    // Item texts of one menu, with each separator written as -.
    const auto items = [](QAction* menu) {
        QStringList texts;
        for (QAction* a : menu->menu()->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    };
    QCOMPARE(items(menus[0]),
             (QStringList{"&Record a new phrase", "&Import a phrase", "-", "&Exit"}));
    QCOMPARE(items(menus[1]),
             (QStringList{"&Program play times", "&Make Program Play the Start up Screen"}));
    QCOMPARE(items(menus[2]),
             (QStringList{"&Contents", "&Find Help on...", "&Help on Using Help", "-",
                          "&Training Tips", "&Product Support", "-", "&About"}));
}

void TestMainWindow::phraseButtonStartsTheRepeat()
{
    window();
    auto* slider = CONTROL(QScrollBar, "Slider1");
    // The pause is set away from its start value to show that the click resets it.
    slider->setValue(4000);
    QTest::mouseClick(CONTROL(QPushButton, "C1"), Qt::LeftButton);
    QCOMPARE(slider->value(), 1000); // every phrase button starts with a 1 s pause
    QCOMPARE(CONTROL(QLabel, "L5")->text(), QStringLiteral("1.00"));
    QVERIFY(CONTROL(QWidget, "Image1")->isEnabled());
    QCOMPARE(window().repeatLoop().slot(), 1);
    QCOMPARE(window().repeatLoop().phraseLength(), 700);
    // T1 is the repeat timer, and its interval is phrase length plus pause: 700 + 1000 = 1700 ms.
    Timer* t1 = CONTROL(Timer, "T1");
    QVERIFY(t1->isEnabled());
    QCOMPARE(t1->interval(), 1700ms);
    // The player is stopped and closed before the new file is opened and sent prev and play.
    QCOMPARE(player().commands,
             (QStringList{"stop", "close", "open " + m_env->file("Hello.wav"), "prev", "play"}));
    // The cursor is back to an arrow by the time the click returns.
    QCOMPARE(window().cursor().shape(), Qt::ArrowCursor);

    // Another phrase while one repeats: switched at once.
    QTest::mouseClick(CONTROL(QPushButton, "C7"), Qt::LeftButton);
    // Skips the five commands of the first click. The switch again stops and closes first, and T1
    // follows Rooster's length: 1400 + 1000 = 2400 ms.
    QCOMPARE(player().commands.mid(5, 3),
             (QStringList{"stop", "close", "open " + m_env->file("Rooster.wav")}));
    QCOMPARE(t1->interval(), 2400ms);
}

void TestMainWindow::pauseBarShowsSeconds_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    // The value is in milliseconds and is shown as seconds with two decimals, so 250 gives 0.25.
    QTest::newRow("left end") << 0 << "0.00";
    QTest::newRow("one arrow step") << 250 << "0.25";
    QTest::newRow("start value") << 1000 << "1.00";
    QTest::newRow("right end") << 10000 << "10.00";
}

void TestMainWindow::pauseBarShowsSeconds()
{
    QFETCH(int, value);
    QFETCH(QString, shown);
    window();
    auto* slider = CONTROL(QScrollBar, "Slider1");
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 10000);
    QCOMPARE(slider->singleStep(), 250);
    QCOMPARE(slider->pageStep(), 1000);
    // Moves to a different value first, so the next setValue is a real change and the label update
    // fires. That is why 0 is used for the 1000 row.
    slider->setValue(value == 1000 ? 0 : 1000);
    slider->setValue(value);
    QCOMPARE(CONTROL(QLabel, "L5")->text(), shown);
    QVERIFY(!CONTROL(Timer, "T1")->isEnabled()); // the timer is not touched
}

void TestMainWindow::pauseBarSetsTheGapOfTheRepeats()
{
    window();
    QList<qint64> plays;
    // Records the virtual time of each play command.
    player().onCommand = [&](const QString& c) {
        if (c == QLatin1String("play"))
            plays << m_env->time.elapsedMs();
    };
    QTest::mouseClick(CONTROL(QPushButton, "C1"), Qt::LeftButton); // 700 ms + 1 s
    m_env->time.advance(500ms);
    // Changed 500 ms into the first gap, while T1 already runs.
    CONTROL(QScrollBar, "Slider1")->setValue(3000);
    QCOMPARE(CONTROL(QLabel, "L5")->text(), QStringLiteral("3.00"));
    // Brings the total to 9500 ms. Plays at 0, 1700, 5400 and 9100 fit, and the next one, at
    // 12800, does not.
    m_env->time.advance(9000ms);
    // The gap that runs keeps its length; every later one is 700 ms + 3 s.
    QCOMPARE(plays, (QList<qint64>{0, 1700, 5400, 9100}));
}

void TestMainWindow::stopButtonPressReleaseAndClick()
{
    window();
    QTest::mouseClick(CONTROL(QPushButton, "C1"), Qt::LeftButton);
    auto* stop = CONTROL(QLabel, "Image1");
    // The rest position, to compare against while the image is pressed and after release.
    const QPoint rest = stop->pos();
    QTest::mousePress(stop, Qt::LeftButton);
    QCOMPARE(stop->pos(), rest + QPoint(1, 1)); // 10 twips, rounded to a pixel
    QTest::mouseRelease(stop, Qt::LeftButton);
    QCOMPARE(stop->pos(), rest);
    // After release the stop image is disabled, T1 is stopped and the player's last command is
    // close.
    QVERIFY(!stop->isEnabled());
    QVERIFY(!CONTROL(Timer, "T1")->isEnabled());
    QCOMPARE(player().commands.last(), QStringLiteral("close"));
    const int sent = static_cast<int>(player().commands.size());
    // An hour of virtual time sends nothing more, so no timer is left driving the player.
    m_env->time.advance(1h);
    QCOMPARE(player().commands.size(), sent);
}

void TestMainWindow::menuCommandsRunInsideTheBusyFrame_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("sent");
    // Each menu command with the player commands it must send; only program play times also closes
    // the player.
    QTest::newRow("record") << "mnu_phrase" << QStringList{"stop"};
    QTest::newRow("import") << "mnu_import" << QStringList{"stop"};
    QTest::newRow("program play times") << "mnu_program" << QStringList{"stop", "close"};
    QTest::newRow("contents") << "mnu_instructions" << QStringList{"stop"};
    QTest::newRow("find") << "mnufind" << QStringList{"stop"};
    QTest::newRow("help on help") << "mnuHonH" << QStringList{"stop"};
    QTest::newRow("training tips") << "mnuTT" << QStringList{"stop"};
    QTest::newRow("product support") << "mnu_product" << QStringList{"stop"};
    QTest::newRow("about") << "mnu_about" << QStringList{"stop"};
}

void TestMainWindow::menuCommandsRunInsideTheBusyFrame()
{
    QFETCH(QString, command);
    QFETCH(QStringList, sent);
    window();
    // A phrase plays first, so the command has something to stop; the click's own commands are
    // then cleared.
    QTest::mouseClick(CONTROL(QPushButton, "C1"), Qt::LeftButton);
    player().commands.clear();

    // Items that must be enabled again once the command returns.
    const QStringList framed = {"mnu_phrase",       "mnu_import", "mnu_exit", "mnu_program",
                                "mnu_instructions", "mnufind",    "mnuHonH",  "mnu_about"};
    QStringList enabledInside;
    // At the first player command sent from inside the command, takes a snapshot of the named,
    // enabled plain items. The isEmpty guard ignores every later command.
    player().onCommand = [&](const QString&) {
        if (!enabledInside.isEmpty())
            return;
        for (QAction* a : window().findChildren<QAction*>()) {
            // Separators and items that open submenus are left out.
            if (!a->objectName().isEmpty() && a->isEnabled() && !a->isSeparator() && !a->menu())
                enabledInside << a->objectName();
        }
        enabledInside.sort();
    };
    // The about box is modal, so its OK click has to be queued before the trigger that opens it.
    if (command == "mnu_about")
        closeAboutBoxSoon();
    QAction* commandItem = window().findChild<QAction*>(command);
    QVERIFY2(commandItem, qPrintable(command + " missing"));
    commandItem->trigger();
    // Inside the frame only the training tips, start-up switch and product support items stay
    // enabled.
    QCOMPARE(enabledInside, (QStringList{"mnuTT", "mnu_PPD", "mnu_product"}));
    QCOMPARE(player().commands, sent);
    QVERIFY(!CONTROL(Timer, "T1")->isEnabled());
    QCOMPARE(window().menuState(), MainWindow::MenuState::Free);
    for (const QString& name : framed) {
        QAction* item = window().findChild<QAction*>(name);
        QVERIFY2(item && item->isEnabled(), qPrintable(name));
    }
}

void TestMainWindow::aStoredPhraseShowsOnItsButton()
{
    window();
    // Storing through the phrase store updates the window that is already open, while C4 keeps its
    // default name.
    QVERIFY(m_env->phrases.store(3, QStringLiteral("Polly"), QStringLiteral("/mine/polly.wav")));
    QCOMPARE(CONTROL(QPushButton, "C3")->text(), QStringLiteral("Polly"));
    QCOMPARE(CONTROL(QPushButton, "C4")->text(), QStringLiteral("Pretty Bird"));
}

void TestMainWindow::titleScrollsTwiceThenSettles()
{
    QStringList titles;
    window();
    // Records every title change from here on.
    connect(m_window.get(), &QWidget::windowTitleChanged, this,
            [&](const QString& t) { titles << t; });
    const QString text = TitleMarquee::text();
    // Each step drops one more character from the front, so a text of length n takes n - 1 steps.
    const int steps = static_cast<int>(text.size()) - 1;

    // The first change comes after 100 ms and is the text without its last character.
    m_env->time.advance(100ms);
    QCOMPARE(titles.size(), 1);
    QCOMPARE(titles.first(), text.left(text.size() - 1));
    // The next comes 145 ms later and also drops the first character.
    m_env->time.advance(145ms);
    QCOMPARE(titles.last(), text.mid(1, text.size() - 2));

    // Enough time for two passes of steps + 1 ticks of 145 ms each, plus a second of slack.
    m_env->time.advance(std::chrono::milliseconds(145 * 2 * (steps + 1) + 1000));
    // Two passes of steps titles each, plus the settled title: 2 * steps + 1 changes.
    QCOMPARE(titles.size(), 2 * steps + 1);
    QCOMPARE(titles[steps - 1], text.mid(steps - 1, 1)); // one character left
    QCOMPARE(titles[steps], text.left(text.size() - 1)); // the second pass begins anew
    QCOMPARE(titles.last(), QStringLiteral("Parlavo! Version 3.0"));
    QCOMPARE(window().windowTitle(), QStringLiteral("Parlavo! Version 3.0"));
    // The marquee timer stops once the title settles, so an hour later no title has changed.
    QVERIFY(!CONTROL(Timer, "Move_Cap")->isEnabled());
    m_env->time.advance(1h);
    QCOMPARE(titles.size(), 2 * steps + 1);
}

void TestMainWindow::repeatsKeepTimeWhileTheTitleScrolls()
{
    window();
    QList<qint64> plays;
    player().onCommand = [&](const QString& c) {
        if (c == QLatin1String("play"))
            plays << m_env->time.elapsedMs();
    };
    m_env->time.advance(50ms);
    QTest::mouseClick(CONTROL(QPushButton, "C1"), Qt::LeftButton); // at 50 ms; 700 + 1000
    m_env->time.advance(6000ms);
    // The title's timer does not shift the repeat. The 6050 ms total holds plays 1700 ms apart,
    // and a fifth play would fall at 6850.
    QCOMPARE(plays, (QList<qint64>{50, 1750, 3450, 5150}));
}

void TestMainWindow::closingReleasesThePlayerAndEndsTheProgram()
{
    window().show();
    QTest::mouseClick(CONTROL(QPushButton, "C1"), Qt::LeftButton);
    bool ended = false;
    // Queued so that exit runs inside the event loop started below, which it must end with code 0.
    QTimer::singleShot(0, &window(), [&] { CONTROL(QAction, "mnu_exit")->trigger(); });
    // A 5 s guard ends the loop with code 1 if the exit command never ends it.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    // exec returns the exit code, and only 0 counts as ended by the program.
    ended = QCoreApplication::exec() == 0;
    QVERIFY(ended);
    QCOMPARE(player().commands.last(), QStringLiteral("close"));
    // The player must not be left open, and the window must be hidden.
    QVERIFY(!player().isOpen());
    QVERIFY(!window().isVisible());
}

void TestMainWindow::closeAboutBoxSoon(const std::function<void()>& whileOpen)
{
    // A queued call runs on the next pass of an event loop. Once trigger opens the box, that loop
    // is the modal box's own.
    QMetaObject::invokeMethod(
        this,
        [this, whileOpen] {
            QWidget* box = QApplication::activeModalWidget();
            // The widget found must be the modal box named About.
            QVERIFY2(box && box->objectName() == "About", "no modal about box");
            if (whileOpen)
                whileOpen();
            // Clicking its Command1 button closes the box and lets the trigger call return.
            box->findChild<QPushButton*>("Command1")->click();
        },
        Qt::QueuedConnection);
}

void TestMainWindow::helpCommandsAskTheViewer_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("helpCommand");
    QTest::addColumn<int>("context");
    // Each help command with the viewer command and context number it must request; only the last
    // two rows carry a nonzero context.
    QTest::newRow("contents") << "mnu_instructions" << int(HelpCommand::Contents) << 0;
    QTest::newRow("find") << "mnufind" << int(HelpCommand::Index) << 0;
    QTest::newRow("help on help") << "mnuHonH" << int(HelpCommand::HelpOnHelp) << 0;
    QTest::newRow("training tips") << "mnuTT" << int(HelpCommand::Context) << 110;
    QTest::newRow("product support") << "mnu_product" << int(HelpCommand::Context) << 130;
}

void TestMainWindow::helpCommandsAskTheViewer()
{
    QFETCH(QString, command);
    QFETCH(int, helpCommand);
    QFETCH(int, context);
    window();
    // A phrase repeats, so the stop sent before the request can be seen.
    QTest::mouseClick(CONTROL(QPushButton, "C2"), Qt::LeftButton);
    player().commands.clear();
    int busyWhenAsked = -1;
    // Records how many help requests existed when the player received a command.
    player().onCommand = [&](const QString&) { busyWhenAsked = m_env->help.requests.size(); };

    CONTROL(QAction, qPrintable(command))->trigger();
    QCOMPARE(m_env->help.requests.size(), 1);
    const RecordingHelpViewer::Request& asked = m_env->help.requests.first();
    QCOMPARE(int(asked.command), helpCommand);
    QCOMPARE(asked.context, context);
    QCOMPARE(asked.owner, &window());
    QCOMPARE(asked.helpFile, m_context->helpFile);
    // The phrase was stopped before the viewer was asked, and stays stopped.
    QCOMPARE(busyWhenAsked, 0);
    QCOMPARE(player().commands, QStringList{"stop"});
    // Ten seconds later still only stop is sent, so the repeat does not restart after the help
    // command.
    m_env->time.advance(10s);
    QCOMPARE(player().commands, QStringList{"stop"});
}

void TestMainWindow::aboutIsModalAndHoldsTheMenus()
{
    window().show();
    QTest::mouseClick(CONTROL(QPushButton, "C1"), Qt::LeftButton);
    QStringList soundsWhileOpen;
    QStringList enabledWhileOpen;
    // Runs while the box is open: records the sound facility calls and which of the listed items
    // are enabled.
    closeAboutBoxSoon([&] {
        soundsWhileOpen = m_env->fakeAudio.facility.calls;
        for (const char* name : {"mnu_phrase", "mnu_about", "mnuTT", "mnu_product", "mnu_PPD"})
            if (CONTROL(QAction, name)->isEnabled())
                enabledWhileOpen << name;
    });
    CONTROL(QAction, "mnu_about")->trigger(); // returns when the box has closed
    // While the box is open, the only sound call is a loop of nshot.wav.
    QCOMPARE(soundsWhileOpen, QStringList{"loop " + m_env->file("nshot.wav")});
    QCOMPARE(enabledWhileOpen, (QStringList{"mnuTT", "mnu_product", "mnu_PPD"}));
    // Closing the box ends with a single play of blank.wav.
    QCOMPARE(m_env->fakeAudio.facility.calls.last(), "once " + m_env->file("blank.wav"));
    QVERIFY(CONTROL(QAction, "mnu_about")->isEnabled());
    QVERIFY(!CONTROL(Timer, "T1")->isEnabled());
}

void TestMainWindow::f1AsksForTheTopicInUse_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("context");
    QTest::newRow("phrase button") << "C3" << 10;
    QTest::newRow("cancel") << "Command1" << 10;
    QTest::newRow("pause bar") << "Slider1" << 20;
    QTest::newRow("slot mark") << "O5" << 40;
    QTest::newRow("prompt: the window's") << "Label4" << 10;
}

void TestMainWindow::f1AsksForTheTopicInUse()
{
    QFETCH(QString, control);
    QFETCH(int, context);
    // Installed on the application, so it sees F1 before the focused widget does. As a local
    // object, it stops filtering when it is destroyed at the end of the test.
    ContextHelpKey f1(m_env->help, m_context->helpFile);
    qApp->installEventFilter(&f1);
    window();
    // F1 goes to the named control. The expected context depends on the control, and the Label4
    // prompt gets the window's.
    QTest::keyClick(CONTROL(QWidget, qPrintable(control)), Qt::Key_F1);
    QCOMPARE(m_env->help.requests.size(), 1);
    QCOMPARE(m_env->help.requests.first().command, HelpCommand::Context);
    QCOMPARE(m_env->help.requests.first().context, context);
    QCOMPARE(m_env->help.requests.first().owner, &window());
}

void TestMainWindow::f1InAMenuAsksForTheCommandsTopic_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("active");
    QTest::addColumn<int>("context");
    // Each row opens a menu with one item made active; an empty active name leaves none active.
    QTest::newRow("a help command") << "mnu_help"
                                    << "mnuTT" << 30;
    QTest::newRow("exit") << "mnuRecord"
                          << "mnu_exit" << 30;
    QTest::newRow("no command active: the menu's") << "mnu_PO"
                                                   << "" << 30;
    QTest::newRow("start-up switch: the window's") << "mnu_PO"
                                                   << "mnu_PPD" << 10;
    QTest::newRow("product support: the window's") << "mnu_help"
                                                   << "mnu_product" << 10;
}

void TestMainWindow::f1InAMenuAsksForTheCommandsTopic()
{
    QFETCH(QString, menu);
    QFETCH(QString, active);
    QFETCH(int, context);
    ContextHelpKey f1(m_env->help, m_context->helpFile);
    qApp->installEventFilter(&f1);
    window().show();
    auto* popup = CONTROL(QMenu, qPrintable(menu));
    popup->popup(window().mapToGlobal(QPoint(10, 10)));
    // Waits until this popup is the active one, so the key reaches it.
    QTRY_COMPARE(QApplication::activePopupWidget(), popup);
    // An empty name clears the active item and expects the menu's own topic.
    popup->setActiveAction(active.isEmpty() ? nullptr : CONTROL(QAction, qPrintable(active)));
    QTest::keyClick(popup, Qt::Key_F1);
    popup->close();
    QCOMPARE(m_env->help.requests.size(), 1);
    QCOMPARE(m_env->help.requests.first().context, context);
    QCOMPARE(m_env->help.requests.first().owner, &window());
}

// Runs the tests above with a full QApplication, which the window, popups and modal box need.
QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
