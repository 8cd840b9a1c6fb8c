// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPlacement.h"

#include <QtTest>

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void eachWindowAtItsFractions_data();
    void eachWindowAtItsFractions();
    void aFrameFitsTheAvailableArea_data();
    void aFrameFitsTheAvailableArea();
};

// Lets the two enums serve as QTest columns and be fetched with QFETCH.
Q_DECLARE_METATYPE(PlacedWindow)
Q_DECLARE_METATYPE(ScreenMode)

void TestWindowPlacement::eachWindowAtItsFractions_data()
{
    QTest::addColumn<PlacedWindow>("window");
    QTest::addColumn<ScreenMode>("mode");
    QTest::addColumn<QPoint>("topLeft");
    // On a 1300 x 1000 screen. The splash and the main window drop parts of a
    // pixel; the others round where their fraction has a decimal part and
    // drop them where it is whole, as each window always has.
    QTest::newRow("splash, tall: 4.12 and 4, down")
        << PlacedWindow::Splash << ScreenMode::Tall << QPoint(315, 250);
    QTest::newRow("splash, small: 5 and 3, down")
        << PlacedWindow::Splash << ScreenMode::Small << QPoint(260, 333);
    QTest::newRow("main, tall: 4 and 6, down")
        << PlacedWindow::Main << ScreenMode::Tall << QPoint(325, 166);
    // 1300 / 5 = 260; 1000 / 7 = 142.9, cut down to 142 for the main window.
    QTest::newRow("main, small: 5 and 7, down")
        << PlacedWindow::Main << ScreenMode::Small << QPoint(260, 142);
    // 1300 / 6.5 = 200 exactly; 1000 / 3 = 333.3, cut down to 333.
    QTest::newRow("about, tall: 6.5 nearest, 3 down")
        << PlacedWindow::About << ScreenMode::Tall << QPoint(200, 333);
    QTest::newRow("about, small: 11 and 3, down")
        << PlacedWindow::About << ScreenMode::Small << QPoint(118, 333);
    // Each row name gives the divisors of the width and height: 1300 / 3.8 = 342.1 rounds to 342,
    // and 1000 / 3.1 = 322.6 rounds to 323 where cutting down would give 322.
    QTest::newRow("recorder, tall: 3.8 and 3.1, nearest")
        << PlacedWindow::Recorder << ScreenMode::Tall << QPoint(342, 323);
    QTest::newRow("recorder, small: 4.7 nearest, 3 down")
        << PlacedWindow::Recorder << ScreenMode::Small << QPoint(277, 333);
    QTest::newRow("programming, tall: 7.2 and 7.2, nearest")
        << PlacedWindow::Programming << ScreenMode::Tall << QPoint(181, 139);
    QTest::newRow("programming, small: 50 and 50, down")
        << PlacedWindow::Programming << ScreenMode::Small << QPoint(26, 20);
}

void TestWindowPlacement::eachWindowAtItsFractions()
{
    QFETCH(PlacedWindow, window);
    QFETCH(ScreenMode, mode);
    QFETCH(QPoint, topLeft);
    // The whole screen size is passed, and each row expects a top-left from it alone.
    QCOMPARE(placeOnScreen(window, mode, QSize(1300, 1000)), topLeft);
}

void TestWindowPlacement::aFrameFitsTheAvailableArea_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QSize>("smallest");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("fitted");
    // A 1366 x 768 screen with a 32-pixel bar at its top.
    const QRect laptop(0, 32, 1366, 736);
    QTest::newRow("within: where it is")
        << QRect(100, 100, 600, 400) << QSize(300, 200) << laptop << QRect(100, 100, 600, 400);
    QTest::newRow("under the top bar: moved down")
        << QRect(100, 0, 600, 400) << QSize(300, 200) << laptop << QRect(100, 32, 600, 400);
    // 500 + 400 = 900 passes the area's foot at 32 + 736 = 768, so the frame moves up to 768 - 400
    // = 368.
    QTest::newRow("over the foot: moved up")
        << QRect(100, 500, 600, 400) << QSize(300, 200) << laptop << QRect(100, 368, 600, 400);
    // 1366 - 600 = 766, which puts the right edge on the area's.
    QTest::newRow("over the right edge: moved left")
        << QRect(1000, 100, 600, 400) << QSize(300, 200) << laptop << QRect(766, 100, 600, 400);
    QTest::newRow("left of the area: moved right")
        << QRect(-50, 100, 600, 400) << QSize(300, 200) << QRect(48, 0, 1318, 768)
        << QRect(48, 100, 600, 400);
    // 757 is taller than the area's 736, so the height shrinks to 736 and the top moves to 32; the
    // width fits and stays.
    QTest::newRow("a title bar more than the area: shrunk to it")
        << QRect(193, 24, 980, 757) << QSize(700, 500) << laptop << QRect(193, 32, 980, 736);
    QTest::newRow("wider and taller: shrunk both ways")
        << QRect(0, 0, 1600, 900) << QSize(700, 500) << laptop << QRect(0, 32, 1366, 736);
    // The smallest height, 800, is more than 736, so the frame shrinks only to 800 and sits at the
    // area's top, running past its foot.
    QTest::newRow("taller at its smallest: its smallest, at the top")
        << QRect(300, 200, 900, 900) << QSize(800, 800) << laptop << QRect(300, 32, 900, 800);
    // Its smallest size is its size, so only the position changes.
    QTest::newRow("a window of one size: moved, never shrunk")
        << QRect(400, 300, 700, 780) << QSize(700, 780) << laptop << QRect(400, 32, 700, 780);
}

void TestWindowPlacement::aFrameFitsTheAvailableArea()
{
    QFETCH(QRect, frame);
    QFETCH(QSize, smallest);
    QFETCH(QRect, available);
    QFETCH(QRect, fitted);
    // fitWithin takes the frame, the smallest size it may have and the available area.
    QCOMPARE(fitWithin(frame, smallest, available), fitted);
}

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "TestWindowPlacement.moc"
