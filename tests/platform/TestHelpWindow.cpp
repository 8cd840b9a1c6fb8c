// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer on the help file the build compiled.
#include "HelpFiles.h"
#include "HelpWindow.h"
#include "QtHelpViewer.h"

#include <QDir>
#include <QHelpIndexWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

class TestHelpWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyContextNumberOpensItsTopic_data();
    void everyContextNumberOpensItsTopic();
    void commandsOpenTheirPlaces_data();
    void commandsOpenTheirPlaces();
    void aSecondCallReusesTheWindow();
    void opensBesideTheAskingWindow_data();
    void opensBesideTheAskingWindow();
    void keepsThePlaceTheUserGaveIt();
    void indexAndSearchFindMicrophone();
    void worksFromAnInstalledCopyWithoutWritingThere();
    void missingHelpFileSaysSo();
    void helpFileIsFoundBesideTheProgram_data();
    void helpFileIsFoundBesideTheProgram();

private:
    // Path of the help file the build produced, from the PARLAVO_HELP_FILE macro; every test
    // except the placement and file-finding ones opens the viewer on it.
    const QString m_helpFile = QStringLiteral(PARLAVO_HELP_FILE);
};

void TestHelpWindow::initTestCase()
{
    // Test mode redirects the standard writable locations to test-only directories, so removing
    // the cache below clears leftovers from earlier runs without touching the user's own cache.
    QStandardPaths::setTestModeEnabled(true);
    QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
    // Stops the whole run early, printing the path, when the build has not made the help file,
    // rather than letting every test fail on its own.
    QVERIFY2(QFileInfo::exists(m_helpFile), qPrintable(m_helpFile));
}

void TestHelpWindow::everyContextNumberOpensItsTopic_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("title");
    QTest::newRow("10 main window") << 10 << "The main window and manual play";
    QTest::newRow("20 pause") << 20 << "The pause between repetitions";
    QTest::newRow("30 menus") << 30 << "The menus of the main window";
    QTest::newRow("40 slot and recording") << 40 << "Choosing a slot and recording a phrase";
    QTest::newRow("50 recorder") << 50 << "The recorder window: menus and saving";
    QTest::newRow("80 programmed play") << 80 << "Programmed play: play, silence and cycles";
    QTest::newRow("100 about box") << 100 << "About Parlavo";
    QTest::newRow("105 start screen") << 105 << "The start screen";
    QTest::newRow("110 training tips") << 110 << "Training tips";
    QTest::newRow("130 product support") << 130 << "Product support";
    QTest::newRow("150 lessons") << 150 << "Lessons and quiet hours";
    QTest::newRow("160 training journal") << 160 << "The training journal";
    // A context number with no topic of its own falls back to the contents page, whose title is
    // "Parlavo Help".
    QTest::newRow("unknown number: contents") << 999 << "Parlavo Help";
}

void TestHelpWindow::everyContextNumberOpensItsTopic()
{
    QFETCH(int, context);
    QFETCH(QString, title);
    QtHelpViewer viewer;
    // A null owner means there is no asking window to place the help window beside; the last
    // argument is the context number.
    viewer.show(nullptr, m_helpFile, HelpCommand::Context, context);
    QVERIFY(viewer.window()->isVisible());
    QCOMPARE(viewer.window()->currentTitle(), title);
    // The title alone could be set without a page loading, so the test also requires text in the
    // browser named "topic".
    QVERIFY(!viewer.window()->findChild<QTextBrowser*>("topic")->toPlainText().isEmpty());
}

void TestHelpWindow::commandsOpenTheirPlaces_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("title");
    QTest::newRow("contents") << int(HelpCommand::Contents) << 0 << "Parlavo Help";
    // The index command shows the second navigation tab and no topic, so the expected title is
    // empty.
    QTest::newRow("index") << int(HelpCommand::Index) << 1 << "";
    QTest::newRow("help on help") << int(HelpCommand::HelpOnHelp) << 0 << "Using this help window";
}

void TestHelpWindow::commandsOpenTheirPlaces()
{
    QFETCH(int, command);
    QFETCH(int, tab);
    QFETCH(QString, title);
    QtHelpViewer viewer;
    // The data column holds the command as an int, so it is cast back to HelpCommand here.
    viewer.show(nullptr, m_helpFile, static_cast<HelpCommand>(command));
    HelpWindow* window = viewer.window();
    QCOMPARE(window->findChild<QTabWidget*>("navigation")->currentIndex(), tab);
    QCOMPARE(window->currentTitle(), title);
    if (command == int(HelpCommand::Index))
        QVERIFY(window->findChild<QLineEdit*>("indexFilter")->text().isEmpty());
}

void TestHelpWindow::aSecondCallReusesTheWindow()
{
    QtHelpViewer viewer;
    viewer.show(nullptr, m_helpFile, HelpCommand::Context, 110);
    HelpWindow* first = viewer.window();
    viewer.show(nullptr, m_helpFile, HelpCommand::Context, 130);
    QCOMPARE(viewer.window(), first);
    QCOMPARE(first->currentTitle(), QStringLiteral("Product support"));
    // "Back" is enabled because the earlier topic, 110, is now in the window's history.
    QVERIFY(first->findChild<QAction*>("back")->isEnabled());

    first->close(); // the user closes it: the next call opens a new one
    // The viewer lets go of the window only after the close has been processed by the event loop,
    // so the test waits for the window to become null rather than checking at once.
    QTRY_VERIFY(viewer.window() == nullptr);
    viewer.show(nullptr, m_helpFile, HelpCommand::Contents);
    QVERIFY(viewer.window());
}

void TestHelpWindow::opensBesideTheAskingWindow_data()
{
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QRect>("place");
    // On a 1300 x 1000 screen, a help window of 860 x 620 that may narrow to
    // 300 pixels; 16 pixels apart.
    QTest::newRow("room on the right") << QRect(50, 100, 342, 400) << QRect(407, 100, 860, 620);
    // There is no room on the right: 1300 minus the owner's right edge 1242 is under 300. On the
    // left, 900 - 16 - 860 = 24.
    QTest::newRow("room on the left only") << QRect(900, 100, 342, 400) << QRect(24, 100, 860, 620);
    // The right side spans 682 (the owner's right edge 666, plus 16) to the screen's last column
    // 1299, which gives a width of 617. The left side only gives 325 - 16 = 309, so the window
    // goes on the wider right, narrowed.
    QTest::newRow("neither: narrowed on the wider right")
        << QRect(325, 166, 342, 400) << QRect(682, 166, 617, 620);
    // The left side gives 700 - 16 = 684. On the right, from 1057 to 1299 is only 242, so the
    // window goes at x 0 with a width of 684.
    QTest::newRow("neither: narrowed on the wider left")
        << QRect(700, 166, 342, 400) << QRect(0, 166, 684, 620);
    // Placed at the owner's y of 800, the window would reach 1420, so it is raised to 1000 - 620 =
    // 380.
    QTest::newRow("low owner: kept on the screen")
        << QRect(50, 800, 342, 150) << QRect(407, 380, 860, 620);
    // Either side of the owner leaves only 84 pixels, below the 300 minimum, so the window covers
    // the owner at x = 1300 - 860 = 440.
    QTest::newRow("no room beside: over it, at the right edge")
        << QRect(100, 0, 1100, 400) << QRect(440, 0, 860, 620);
}

void TestHelpWindow::opensBesideTheAskingWindow()
{
    QFETCH(QRect, owner);
    QFETCH(QRect, place);
    // placeBeside is static and takes the screen rectangle and minimum width as arguments, so
    // placement is checked without a real screen.
    QCOMPARE(QtHelpViewer::placeBeside(owner, QSize(860, 620), QRect(0, 0, 1300, 1000), 300),
             place);
}

void TestHelpWindow::keepsThePlaceTheUserGaveIt()
{
    QtHelpViewer viewer;
    QWidget owner;
    owner.setGeometry(20, 40, 200, 150);
    owner.show();
    viewer.show(&owner, m_helpFile, HelpCommand::Contents);
    HelpWindow* first = viewer.window();
    QVERIFY(first);
    // Shifting the window by (-7, 11) and shrinking it by 30 x 20 gives a geometry that no
    // placement beside the owner would reproduce.
    const QRect moved(first->geometry().translated(-7, 11).adjusted(0, 0, -30, -20));
    first->setGeometry(moved);
    first->close();
    QTRY_VERIFY(viewer.window() == nullptr);
    owner.move(60, 60); // the asking window moved meanwhile: the user's place wins
    viewer.show(&owner, m_helpFile, HelpCommand::Index);
    QVERIFY(viewer.window());
    QCOMPARE(viewer.window()->geometry(), moved);
}

void TestHelpWindow::indexAndSearchFindMicrophone()
{
    QtHelpViewer viewer;
    viewer.show(nullptr, m_helpFile, HelpCommand::Index);
    HelpWindow* window = viewer.window();
    auto* index = window->findChild<QHelpIndexWidget*>("index");
    // The index model fills in after the window opens, so the test waits until it holds more than
    // 20 keywords.
    QTRY_VERIFY(index->model()->rowCount() > 20);
    // Typing into the filter makes the first matching keyword the current one, which the next line
    // checks.
    window->findChild<QLineEdit*>("indexFilter")->setText("micro");
    QCOMPARE(index->currentIndex().data().toString(), QStringLiteral("Microphone"));
    index->activateCurrentItem();
    QCOMPARE(window->currentTopic().fragment(), QStringLiteral("microphone"));

    // The spy is connected before the search starts, so a quick finish is still caught; the wait
    // below allows up to 30 seconds.
    QSignalSpy finished(window, &HelpWindow::searchFinished);
    window->showSearch("microphone");
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    QVERIFY2(window->searchResultTitles().contains("Choosing a slot and recording a phrase"),
             qPrintable(window->searchResultTitles().join(", ")));
}

void TestHelpWindow::worksFromAnInstalledCopyWithoutWritingThere()
{
    QTemporaryDir root;
    const QString help = root.filePath("share/parlavo/help");
    QVERIFY(QDir().mkpath(help));
    // The collection file Parlv.qhc is copied from beside the built help file, so the copy sits in
    // an installed-style tree with both files.
    QVERIFY(QFile::copy(m_helpFile, help + "/Parlv.qch"));
    QVERIFY(QFile::copy(QFileInfo(m_helpFile).absolutePath() + "/Parlv.qhc", help + "/Parlv.qhc"));
    // The copies are made read-only for owner and group, the way an installed copy would be.
    for (const char* name : {"Parlv.qch", "Parlv.qhc"})
        QFile::setPermissions(help + "/" + QLatin1String(name),
                              QFile::ReadOwner | QFile::ReadGroup);
    // Hidden entries are listed too, so any file the viewer leaves in this folder, lock or cache
    // files included, shows up in the comparison at the end.
    const QStringList before = QDir(help).entryList(QDir::AllEntries | QDir::Hidden);

    QtHelpViewer viewer;
    viewer.show(nullptr, help + "/Parlv.qch", HelpCommand::Context, 80);
    QCOMPARE(viewer.window()->currentTitle(),
             QStringLiteral("Programmed play: play, silence and cycles"));
    QSignalSpy finished(viewer.window(), &HelpWindow::searchFinished);
    viewer.window()->showSearch("cycle");
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    QVERIFY(!viewer.window()->searchResultTitles().isEmpty());
    QCOMPARE(QDir(help).entryList(QDir::AllEntries | QDir::Hidden), before);
}

void TestHelpWindow::missingHelpFileSaysSo()
{
    QtHelpViewer viewer;
    // Even with a missing file the window opens, and its topic browser says the help could not be
    // opened.
    viewer.show(nullptr, "/nonexistent/Parlv.qch", HelpCommand::Context, 10);
    QVERIFY(viewer.window()->findChild<QTextBrowser*>("topic")->toPlainText().contains(
        "could not be opened"));
}

void TestHelpWindow::helpFileIsFoundBesideTheProgram_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("found");
    QTest::newRow("installed") << QStringList{"share/parlavo/help/Parlv.qch"}
                               << "share/parlavo/help/Parlv.qch";
    QTest::newRow("build tree") << QStringList{"bin/help/Parlv.qch"} << "bin/help/Parlv.qch";
    QTest::newRow("both: the installed one")
        << QStringList{"bin/help/Parlv.qch", "share/parlavo/help/Parlv.qch"}
        << "share/parlavo/help/Parlv.qch";
    // When no copy exists, the lookup still returns the installed location.
    QTest::newRow("neither: where it would be installed")
        << QStringList{} << "share/parlavo/help/Parlv.qch";
}

void TestHelpWindow::helpFileIsFoundBesideTheProgram()
{
    QFETCH(QStringList, present);
    QFETCH(QString, found);
    QTemporaryDir root;
    // The program's folder "bin" always exists; the help file sits beside it, under bin/help, or
    // above it, under share/parlavo/help.
    QDir().mkpath(root.filePath("bin"));
    for (const QString& file : present) {
        QDir().mkpath(QFileInfo(root.filePath(file)).absolutePath());
        QFile f(root.filePath(file));
        // Only the files' presence is set up; they are left empty.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The expected path is cleaned with QDir::cleanPath before the comparison.
    QCOMPARE(HelpFiles::find(root.filePath("bin")), QDir::cleanPath(root.filePath(found)));
}

// QTEST_MAIN creates a full application object, which the help window's widgets need.
QTEST_MAIN(TestHelpWindow)
#include "TestHelpWindow.moc"
