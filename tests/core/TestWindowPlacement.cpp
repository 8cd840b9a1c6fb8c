// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPlacement.h"

#include <QtTest>

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void eachWindowAtItsFractions_data();
    void eachWindowAtItsFractions();
};

Q_DECLARE_METATYPE(PlacedWindow)

void TestWindowPlacement::eachWindowAtItsFractions_data()
{
    QTest::addColumn<PlacedWindow>("window");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPoint>("topLeft");
    // On a 1300 x 1000 screen. The splash and the main window drop parts of a
    // pixel; the others round where their fraction has a decimal part and
    // drop them where it is whole, as each window always has.
    QTest::newRow("splash, tall: 4.12 and 4, down")
        << PlacedWindow::Splash << 1 << QPoint(315, 250);
    QTest::newRow("splash, small: 5 and 3, down") << PlacedWindow::Splash << 2 << QPoint(260, 333);
    QTest::newRow("main, tall: 4 and 6, down") << PlacedWindow::Main << 1 << QPoint(325, 166);
    QTest::newRow("main, small: 5 and 7, down") << PlacedWindow::Main << 2 << QPoint(260, 142);
    QTest::newRow("about, tall: 6.5 nearest, 3 down")
        << PlacedWindow::About << 1 << QPoint(200, 333);
    QTest::newRow("about, small: 11 and 3, down") << PlacedWindow::About << 2 << QPoint(118, 333);
    QTest::newRow("recorder, tall: 3.8 and 3.1, nearest")
        << PlacedWindow::Recorder << 1 << QPoint(342, 323);
    QTest::newRow("recorder, small: 4.7 nearest, 3 down")
        << PlacedWindow::Recorder << 2 << QPoint(277, 333);
    QTest::newRow("programming, tall: 7.2 and 7.2, nearest")
        << PlacedWindow::Programming << 1 << QPoint(181, 139);
    QTest::newRow("programming, small: 50 and 50, down")
        << PlacedWindow::Programming << 2 << QPoint(26, 20);
}

void TestWindowPlacement::eachWindowAtItsFractions()
{
    QFETCH(PlacedWindow, window);
    QFETCH(int, mode);
    QFETCH(QPoint, topLeft);
    QCOMPARE(placeOnScreen(window, mode, QSize(1300, 1000)), topLeft);
}

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "TestWindowPlacement.moc"
