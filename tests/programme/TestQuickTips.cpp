// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuickTips.h"
#include "TestEnvironment.h"
#include "Timer.h"

#include <QtTest>

using namespace std::chrono_literals;
using State = QuickTips::State;

// The tip rules on virtual time, in twips, without widgets.
class TestQuickTips : public QObject {
    Q_OBJECT
private slots:
    // Each test gets a new environment with its own virtual clock and settings, and a zeroed
    // memory, before a new QuickTips is built on them.
    void init();
    void cleanup();
    void eachAreaShowsItsTipAtItsPlaceAndSize_data();
    void eachAreaShowsItsTipAtItsPlaceAndSize();
    void tipComesOnceThenWaitsForTheBackground();
    void laterMovesDoNotRestartTheDelay();
    void touchingTheBoxHidesIt();
    void clearTipInIdleLeavesAPendingDelay();
    void theWindowsFirstSecondsAfterOpening();
    void reopeningShowsTheLastTipAgain();
    void switchClickStoresAndStopsBothTimers_data();
    void switchClickStoresAndStopsBothTimers();
    void checkedSwitchLeavesOnlyItsOwnTip();

private:
    // A window open for a while: the opening's tick has passed and the
    // pointer has crossed the background.
    void settle();

    std::unique_ptr<TestEnvironment> m_env;
    // Lives apart from m_tips and is passed by reference, so a second QuickTips built on it
    // carries on from what the first one recorded.
    QuickTips::Memory m_memory;
    std::unique_ptr<QuickTips> m_tips;
};

void TestQuickTips::init()
{
    m_env = std::make_unique<TestEnvironment>();
    // Zeroed before the constructor runs, because a new QuickTips shows whatever tip the memory
    // records once its first delay passes.
    m_memory = {};
    m_tips = std::make_unique<QuickTips>(m_env->time, m_env->settings, m_memory);
}

void TestQuickTips::cleanup()
{
    // Only the tips go here; init replaces the environment and the memory on the next test.
    m_tips.reset();
}

void TestQuickTips::settle()
{
    // 7000 ms passes the delay timer's first tick at 300 ms, which leaves the tips Spent, and the
    // removal timer's first tick at 7000 ms, which stops that timer. clearTip, as the background
    // would call it, then takes Spent back to Idle.
    m_env->time.advance(7000ms);
    m_tips->clearTip();
    QCOMPARE(m_tips->state(), State::Idle);
}

void TestQuickTips::eachAreaShowsItsTipAtItsPlaceAndSize_data()
{
    // Area number, pointer offset inside the area, the area's corner and the expected box, all in
    // twips. The box width is the text length times 72 or 78 twips per character, except in rows
    // that wrap, which have a fixed width and height.
    QTest::addColumn<int>("area");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<bool>("wraps");

    const QString off = QStringLiteral("Clicking here will disable these \"Handy\" tips.  You can "
                                       "also press  F1 for complete help.");
    // Pointers with fractions: the place uses the whole twips only.
    QTest::newRow("1 play time zone, n x 78")
        << 1 << QPointF(30.7, 15.2) << QPoint(360, 690) << "Adjust the Play Time..."
        << QRect(360 + 30 + 100, 690 + 15 + 200, 23 * 78, 300) << false;
    // The tip sits 150 twips right of and 200 below the pointer. Its 26 characters at 78 twips
    // each make it 2028 twips wide.
    QTest::newRow("2 silence time zone")
        << 2 << QPointF(45, 0) << QPoint(360, 1680) << "Adjust the Silence Time..."
        << QRect(360 + 45 + 150, 1680 + 200, 26 * 78, 300) << false;
    // A wrapping box starts 1800 twips left of the pointer and is 600 twips high.
    QTest::newRow("3 cycles zone, fixed two lines")
        << 3 << QPointF(2000, 60) << QPoint(6000, 2280)
        << "Adjust the amount of cycles...  (one cycle plays two phrases)"
        << QRect(6000 + 2000 - 1800, 2280 + 60 + 200, 2304, 600) << true;
    QTest::newRow("4 phrase list")
        << 4 << QPointF(300, 450) << QPoint(360, 2400)
        << "Select a phrase to add to your play list."
        << QRect(360 + 300 + 150, 2400 + 450 + 310, 41 * 72, 300) << false;
    QTest::newRow("5 add") << 5 << QPointF(405, 240) << QPoint(3840, 2880)
                           << "This button adds a selected phrase to the play list."
                           << QRect(3840 + 405 - 1300, 2880 + 240 + 300, 52 * 72, 300) << false;
    QTest::newRow("6 pause zone, fixed")
        << 6 << QPointF(1200, 30) << QPoint(6045, 3360) << "Set the phrase repeat speed "
        << QRect(6045 + 1200 - 1500, 3360 + 30 + 200, 2088, 500) << true;
    // In the lower areas the box goes above the pointer: here 4440 + 100 - 500 puts its top at
    // 4040.
    QTest::newRow("7 play list, above the pointer")
        << 7 << QPointF(100, 100) << QPoint(360, 4440) << "Select a phrase to delete."
        << QRect(360 + 100 + 100, 4440 + 100 - 500, 26 * 78, 300) << false;
    QTest::newRow("8 delete") << 8 << QPointF(400, 200) << QPoint(3840, 4800)
                              << "This button deletes the selected phrase(s) from your play list"
                              << QRect(3840 + 400 - 1500, 4800 + 200 + 310, 62 * 72, 300) << false;
    // These bottom buttons put a 500-high wrapping box 700 twips above the pointer, so it ends 200
    // twips above it.
    QTest::newRow("9 play")
        << 9 << QPointF(600, 200) << QPoint(5760, 5160)
        << "This button saves your settings and starts playing your programmed selection(s)"
        << QRect(5760 + 600 - 1500, 5160 + 200 - 700, 3240, 500) << true;
    QTest::newRow("10 cancel") << 10 << QPointF(500, 250) << QPoint(7440, 5160)
                               << "This button leaves this screen and doesn't save any settings"
                               << QRect(7440 + 500 - 2200, 5160 + 250 - 700, 2664, 500) << true;
    // With the switch unchecked its tip offers to turn tips off. The text is 89 characters at 72
    // twips each.
    QTest::newRow("11 switch, tips on")
        << 11 << QPointF(100, 90) << QPoint(600, 5925) << off
        << QRect(600 + 100 + 50, 5925 + 90 - 500, 89 * 72, 300) << false;
    QTest::newRow("12 stop") << 12 << QPointF(450, 180) << QPoint(6720, 5760)
                             << "This button stops current play and allows re-programming."
                             << QRect(6720 + 450 - 2200, 5760 + 180 - 700, 2664, 500) << true;
}

// Also checks that the area number goes to the shared memory as the number of the shown tip.
void TestQuickTips::eachAreaShowsItsTipAtItsPlaceAndSize()
{
    QFETCH(int, area);
    QFETCH(QPointF, pointer);
    QFETCH(QPoint, corner);
    QFETCH(QString, text);
    QFETCH(QRect, box);
    QFETCH(bool, wraps);
    settle();

    // The area enum is cast from the row's number. The tipNum check below confirms that the two
    // numberings agree.
    m_tips->pointerOverArea(static_cast<QuickTips::Area>(area), pointer, corner);
    QCOMPARE(m_tips->state(), State::Pending);
    // 299 ms and then 1 ms pins the delay to exactly 300 ms after the first pointerOverArea.
    m_env->time.advance(299ms);
    QVERIFY(!m_tips->boxVisible());
    m_env->time.advance(1ms);
    QCOMPARE(m_tips->state(), State::Shown);
    QCOMPARE(m_tips->boxText(), text);
    QCOMPARE(m_tips->boxGeometry(), box);
    QCOMPARE(m_tips->boxWraps(), wraps);
    QCOMPARE(m_memory.tipNum, area);
}

// One tip per crossing of the background: once it is shown or removed, areas do nothing until
// clearTip.
void TestQuickTips::tipComesOnceThenWaitsForTheBackground()
{
    settle();
    QSignalSpy hidden(m_tips.get(), &QuickTips::boxHidden);
    m_tips->pointerOverArea(QuickTips::Add, {10, 10}, {3840, 2880});
    m_env->time.advance(300ms);
    QCOMPARE(m_tips->state(), State::Shown);

    // Another area while the tip shows: only the place and number follow.
    m_tips->pointerOverArea(QuickTips::Delete, {20, 20}, {3840, 4800});
    QCOMPARE(m_tips->state(), State::Shown);
    QCOMPARE(m_tips->boxText(), QuickTips::text(QuickTips::Add, false));
    QCOMPARE(m_memory.tipNum, int(QuickTips::Delete));

    // Visible until 7000 ms after it appeared, that is 7300 ms after the pointer entered Add.
    m_env->time.advance(6999ms);
    QVERIFY(m_tips->boxVisible());
    m_env->time.advance(1ms);
    QCOMPARE(m_tips->state(), State::Spent);
    // The timed removal emits boxHidden once and stops the removal timer.
    QCOMPARE(hidden.size(), 1);
    QVERIFY(!m_tips->tipRemover().isEnabled());

    // Spent ignores areas however long the pointer stays.
    m_tips->pointerOverArea(QuickTips::Add, {10, 10}, {3840, 2880});
    m_env->time.advance(10s);
    QCOMPARE(m_tips->state(), State::Spent);

    // Only clearTip leaves Spent; after it, an area starts the 300 ms delay again.
    m_tips->clearTip();
    QCOMPARE(m_tips->state(), State::Idle);
    m_tips->pointerOverArea(QuickTips::Add, {10, 10}, {3840, 2880});
    m_env->time.advance(300ms);
    QCOMPARE(m_tips->state(), State::Shown);
}

// The delay counts from the first area entered after the background. Later areas only replace the
// tip that will show.
void TestQuickTips::laterMovesDoNotRestartTheDelay()
{
    settle();
    m_tips->pointerOverArea(QuickTips::Phrases, {0, 0}, {360, 2400});
    m_env->time.advance(200ms);
    m_tips->pointerOverArea(QuickTips::Add, {405, 240}, {3840, 2880});
    m_env->time.advance(100ms);
    // 300 ms after entering the first area, with the tip of the last one.
    QCOMPARE(m_tips->state(), State::Shown);
    QCOMPARE(m_tips->boxText(), QuickTips::text(QuickTips::Add, false));
    // The same top left as the Add row of the table: (2945, 3420).
    QCOMPARE(m_tips->boxGeometry().topLeft(), QPoint(3840 + 405 - 1300, 2880 + 240 + 300));
}

// A box touched by the pointer goes straight to Spent.
void TestQuickTips::touchingTheBoxHidesIt()
{
    settle();
    m_tips->pointerOverArea(QuickTips::Play, {0, 0}, {5760, 5160});
    m_env->time.advance(300ms);
    m_tips->pointerOverTipBox();
    QCOMPARE(m_tips->state(), State::Spent);
    // The removal timer is left running; its tick changes nothing more.
    QVERIFY(m_tips->tipRemover().isEnabled());
    // The removal timer was started when the box appeared, so its tick comes within these 7 s and
    // stops it.
    m_env->time.advance(7s);
    QVERIFY(!m_tips->tipRemover().isEnabled());
    QCOMPARE(m_tips->state(), State::Spent);
}

// clearTip is meant for a shown tip, so a pending delay survives it and fires on time.
void TestQuickTips::clearTipInIdleLeavesAPendingDelay()
{
    settle();
    m_tips->pointerOverArea(QuickTips::Add, {0, 0}, {3840, 2880});
    m_tips->clearTip(); // tip_shown is 0: nothing happens
    QCOMPARE(m_tips->state(), State::Pending);
    m_env->time.advance(300ms);
    QCOMPARE(m_tips->state(), State::Shown);
}

void TestQuickTips::theWindowsFirstSecondsAfterOpening()
{
    // Both timers run from creation. The first delay tick marks a tip as
    // shown with nothing to show on the run's first opening.
    QCOMPARE(m_tips->state(), State::Pending);
    // Both timers run from the start.
    QVERIFY(m_tips->tipRemover().isEnabled());
    m_env->time.advance(300ms);
    QCOMPARE(m_tips->state(), State::Spent);
    QVERIFY(!m_tips->boxVisible());
    // Spent, so this area starts nothing.
    m_tips->pointerOverArea(QuickTips::Add, {0, 0}, {3840, 2880});
    m_env->time.advance(1s);
    QVERIFY(!m_tips->boxVisible());
    // 300 + 1000 + 5700 = 7000 ms from creation, when the removal timer's first tick stops it.
    m_env->time.advance(5700ms);
    QVERIFY(!m_tips->tipRemover().isEnabled());
}

// The memory outlives the QuickTips, so a new one shows the last tip, at the same place, without
// any pointer move.
void TestQuickTips::reopeningShowsTheLastTipAgain()
{
    settle();
    m_tips->pointerOverArea(QuickTips::Add, {405, 240}, {3840, 2880});
    m_env->time.advance(300ms);
    const QRect place = m_tips->boxGeometry();
    m_tips.reset(); // the window closes with the tip up

    // Built on the same memory that the destroyed instance wrote into.
    m_tips = std::make_unique<QuickTips>(m_env->time, m_env->settings, m_memory);
    QVERIFY(!m_tips->boxVisible());
    m_env->time.advance(300ms);
    QCOMPARE(m_tips->state(), State::Shown);
    QCOMPARE(m_tips->boxGeometry(), place);
    QCOMPARE(m_tips->boxText(), QuickTips::text(QuickTips::Add, false));
    // 300 + 6700 = 7000 ms since creation.
    m_env->time.advance(6700ms); // the removal timer has run since creation
    QCOMPARE(m_tips->state(), State::Spent);
}

void TestQuickTips::switchClickStoresAndStopsBothTimers_data()
{
    // Checking stores "1" under cycletips/val and unchecking stores "0".
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("stored");
    QTest::newRow("checking turns tips off") << true << "1";
    QTest::newRow("unchecking turns them on") << false << "0";
}

// A click while a tip is pending cancels it. Both timers stop and the state goes back to Idle, so
// the delay never fires.
void TestQuickTips::switchClickStoresAndStopsBothTimers()
{
    QFETCH(bool, checked);
    QFETCH(QString, stored);
    settle();
    m_tips->pointerOverArea(QuickTips::Switch, {0, 0}, {600, 5925});
    QCOMPARE(m_tips->state(), State::Pending);
    m_tips->switchClicked(checked);
    QCOMPARE(m_env->settings.read("cycletips", "val"), stored);
    QCOMPARE(m_tips->state(), State::Idle);
    QVERIFY(!m_tips->tipDelay().isEnabled());
    QVERIFY(!m_tips->tipRemover().isEnabled());
    m_env->time.advance(1s);
    QVERIFY(!m_tips->boxVisible());
}

// With tips off, other areas are ignored and record no tip number, but the switch still shows its
// own tip.
void TestQuickTips::checkedSwitchLeavesOnlyItsOwnTip()
{
    settle();
    m_tips->switchClicked(true);
    m_tips->pointerOverArea(QuickTips::Add, {0, 0}, {3840, 2880});
    // tipNum stays 0 because Add was ignored.
    QCOMPARE(m_tips->state(), State::Idle);
    QCOMPARE(m_memory.tipNum, 0);

    m_tips->pointerOverArea(QuickTips::Switch, {0, 0}, {600, 5925});
    m_env->time.advance(300ms);
    QCOMPARE(m_tips->state(), State::Shown);
    QVERIFY(m_tips->boxText().startsWith(QStringLiteral("Clicking here will create these ")));
    // The switch's text is sized at 72 twips per character.
    QCOMPARE(m_tips->boxGeometry().width(), int(m_tips->boxText().size()) * 72);

    // A shown tip stays through a click, until clear tip.
    m_tips->switchClicked(false);
    // The click stopped the removal timer as well, so nothing removes this box on a timer.
    QCOMPARE(m_tips->state(), State::Shown);
    m_env->time.advance(10s);
    QCOMPARE(m_tips->state(), State::Shown);
    m_tips->clearTip();
    QCOMPARE(m_tips->state(), State::Idle);
}

// No widgets are used, so a GUI-less test main is enough.
QTEST_GUILESS_MAIN(TestQuickTips)
#include "TestQuickTips.moc"
