// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContextHelpKey.h"
#include "HelpContext.h"
#include "ProgrammingForm.h"
#include "QuickTipsAttachment.h"
#include "TestEnvironment.h"
#include "Timer.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace std::chrono_literals;

// The tips on a plain window that carries the programming window's own form.
// At 96 dpi one pixel is 15 twips.
class TestQuickTipsAttachment : public QObject {
    Q_OBJECT
private slots:
    // Each test gets a new environment and context and a zeroed memory. The form is opened later,
    // by each test, so settings can be written before it reads them.
    void init();
    void cleanup();
    void addButtonTipComesAndGoes();
    void hotZoneTipIsPlacedFromItsBar_data();
    void hotZoneTipIsPlacedFromItsBar();
    void onlyTheBareBackgroundClearsTheTip();
    void touchingTheTipBoxHidesIt();
    void playClearsTheTip();
    void switchIsRestoredAndStored();
    void reopeningShowsTheLastTipAgain();
    void f1AsksForTheWindowsTopicEverywhere();

private:
    void openForm();
    void moveTo(QWidget* widget, QPoint local);
    void settle();
    QWidget* named(const QString& name);
    QPlainTextEdit* tipBox() { return m_controls->TipText; }
    // Converts twips to pixels at 15 twips per pixel, rounding each value on its own. For example
    // 2945 twips becomes 196.33 and then 196 pixels.
    static QRect twips(int left, int top, int width, int height)
    {
        return {qRound(left / 15.0), qRound(top / 15.0), qRound(width / 15.0),
                qRound(height / 15.0)};
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<AppContext> m_context;
    // Outlives each form, so a reopened form continues from the last tip.
    QuickTips::Memory m_memory;
    std::unique_ptr<QWidget> m_form;
    std::unique_ptr<ProgrammingForm> m_controls;
    // The attachment that attach returns; its tips() gives the QuickTips state machine behind the
    // form.
    QuickTipsAttachment* m_attachment = nullptr;
};

void TestQuickTipsAttachment::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_context = std::make_unique<AppContext>(m_env->context());
    m_memory = {};
}

void TestQuickTipsAttachment::cleanup()
{
    // The controls were built on the form, so they go first.
    m_controls.reset();
    m_form.reset();
}

void TestQuickTipsAttachment::openForm()
{
    m_form = std::make_unique<QWidget>();
    m_form->setObjectName("Form5");
    m_controls = std::make_unique<ProgrammingForm>(*m_form, m_env->screen);
    // Attached before the form is shown, so the tips start with the window.
    m_attachment = QuickTipsAttachment::attach(*m_controls, *m_context, m_memory);
    m_form->show();
    // Waiting for exposure lets the synthetic mouse moves reach the window.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

// The form's controls by their legacy names, as the data tables name them.
QWidget* TestQuickTipsAttachment::named(const QString& name)
{
    // Maps legacy names to the form's controls. An unknown name warns and returns nullptr.
    const ProgrammingForm& f = *m_controls;
    const std::pair<const char*, QWidget*> controls[] = {
        {"play_amt", f.play_amt}, {"Image4", f.Image4},     {"Command1", f.Command1},
        {"Command3", f.Command3}, {"Command4", f.Command4}, {"Command5", f.Command5},
        {"List1", f.List1},       {"List2", f.List2},       {"Check1", f.Check1},
        {"HR1", f.HR1},           {"TipText", f.TipText},
    };
    for (const auto& [controlName, control] : controls) {
        if (name == QLatin1String(controlName))
            return control;
    }
    qWarning("%s is not in the table", qPrintable(name));
    return nullptr;
}

void TestQuickTipsAttachment::moveTo(QWidget* widget, QPoint local)
{
    // The point is given in the widget's own pixels and sent to the window in form coordinates.
    QTest::mouseMove(m_form->windowHandle(), widget->mapTo(m_form.get(), local));
}

// Open for a while, and the pointer has crossed the background.
void TestQuickTipsAttachment::settle()
{
    // 7 s passes both opening timer ticks. A move onto the bare form then clears the Spent state
    // to Idle.
    openForm();
    m_env->time.advance(7s);
    moveTo(m_form.get(), {300, 150});
    QCOMPARE(m_attachment->tips().state(), QuickTips::State::Idle);
}

void TestQuickTipsAttachment::addButtonTipComesAndGoes()
{
    // The delay starts with the first move onto Command3. The box is placed from the last move,
    // which is 27 × 15 = 405 and 16 × 15 = 240 twips in.
    settle();
    QWidget* tip = named("TipText");
    moveTo(named("Command3"), {10, 10});
    moveTo(named("Command3"), {27, 16}); // last seen here: 405, 240 twips in
    m_env->time.advance(299ms);
    QVERIFY(!tip->isVisible());
    m_env->time.advance(1ms);
    QVERIFY(tip->isVisible());
    QCOMPARE(tipBox()->toPlainText(),
             QStringLiteral("This button adds a selected phrase to the play list."));
    // In pixels: 2945/15 → 196, 3420/15 = 228, 3744/15 → 250 and 300/15 = 20.
    QCOMPARE(tip->geometry(), twips(3840 + 405 - 1300, 2880 + 240 + 300, 52 * 72, 300));
    // The box's background is the light yellow (255, 255, 192).
    QCOMPARE(tip->palette().color(QPalette::Base), QColor(255, 255, 192));
    m_env->time.advance(7s);
    QVERIFY(!tip->isVisible());

    moveTo(named("Command3"), {20, 20}); // spent: no tip until the background
    m_env->time.advance(1s);
    QVERIFY(!tip->isVisible());
}

void TestQuickTipsAttachment::hotZoneTipIsPlacedFromItsBar_data()
{
    QTest::addColumn<QString>("over");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRect>("box");
    // Over the bar: 10 px into the bar is 11 px into its zone, one pixel
    // higher and to the left.
    QTest::newRow("on the play bar")
        << "play_amt" << QPoint(10, 5) << twips(165 + 360 + 100, 60 + 690 + 200, 23 * 78, 300);
    // On the zone's rim beside the bar.
    QTest::newRow("on the zone around the pause bar")
        << "Image4" << QPoint(1, 3) << twips(15 + 6045 - 1500, 45 + 3360 + 200, 2088, 500);
}

// The row's control name goes through qPrintable, because named takes it back as a QString.
void TestQuickTipsAttachment::hotZoneTipIsPlacedFromItsBar()
{
    QFETCH(QString, over);
    QFETCH(QPoint, at);
    QFETCH(QRect, box);
    settle();
    moveTo(named(qPrintable(over)), at);
    m_env->time.advance(300ms);
    QVERIFY(named("TipText")->isVisible());
    QCOMPARE(named("TipText")->geometry(), box);
}

// Only the form itself counts as background: a control without a tip leaves the shown tip alone.
void TestQuickTipsAttachment::onlyTheBareBackgroundClearsTheTip()
{
    settle();
    moveTo(named("Command4"), {5, 5});
    m_env->time.advance(300ms);
    QCOMPARE(m_attachment->tips().state(), QuickTips::State::Shown);
    moveTo(named("HR1"), {5, 5}); // a control without a tip is no background
    QCOMPARE(m_attachment->tips().state(), QuickTips::State::Shown);
    moveTo(m_form.get(), {590, 10});
    QCOMPARE(m_attachment->tips().state(), QuickTips::State::Idle);
    QVERIFY(!named("TipText")->isVisible());
}

// Touching the box hides it at once and makes the tips Spent, not Idle.
void TestQuickTipsAttachment::touchingTheTipBoxHidesIt()
{
    settle();
    moveTo(named("List1"), {40, 40});
    m_env->time.advance(300ms);
    QWidget* tip = named("TipText");
    QVERIFY(tip->isVisible());
    moveTo(tip, {4, 4});
    QVERIFY(!tip->isVisible());
    QCOMPARE(m_attachment->tips().state(), QuickTips::State::Spent);
}

// Clicking play clears a shown tip just as the background does.
void TestQuickTipsAttachment::playClearsTheTip()
{
    settle();
    moveTo(named("Command1"), {5, 5});
    m_env->time.advance(300ms);
    QVERIFY(named("TipText")->isVisible());
    m_controls->Command1->click();
    QVERIFY(!named("TipText")->isVisible());
    QCOMPARE(m_attachment->tips().state(), QuickTips::State::Idle);
}

// The switch is restored from cycletips/val when the form opens. A stored "1" starts with both
// timers stopped.
void TestQuickTipsAttachment::switchIsRestoredAndStored()
{
    m_env->settings.write("cycletips", "val", "1");
    openForm();
    QCheckBox* check = m_controls->Check1;
    QVERIFY(check->isChecked());
    QVERIFY(!m_attachment->tips().tipDelay().isEnabled());
    QVERIFY(!m_attachment->tips().tipRemover().isEnabled());

    moveTo(named("Command3"), {5, 5}); // tips are off
    m_env->time.advance(1s);
    QVERIFY(!named("TipText")->isVisible());
    moveTo(check, {3, 3}); // the switch keeps its own tip
    m_env->time.advance(300ms);
    QVERIFY(named("TipText")->isVisible());
    QVERIFY(tipBox()->toPlainText().startsWith("Clicking here will create these \"Handy\" tips."));

    // Each click writes the new value straight away.
    check->click();
    QCOMPARE(m_env->settings.read("cycletips", "val"), QStringLiteral("0"));
    check->click();
    QCOMPARE(m_env->settings.read("cycletips", "val"), QStringLiteral("1"));
}

// Closing the form keeps the memory, so the reopened form shows the same box at the same place
// after 300 ms.
void TestQuickTipsAttachment::reopeningShowsTheLastTipAgain()
{
    settle();
    moveTo(named("Command3"), {27, 16});
    m_env->time.advance(300ms);
    const QRect place = named("TipText")->geometry();
    m_controls.reset();
    m_form.reset();

    openForm();
    QVERIFY(!named("TipText")->isVisible());
    m_env->time.advance(300ms);
    QVERIFY(named("TipText")->isVisible());
    QCOMPARE(named("TipText")->geometry(), place);
    // 300 + 6700 = 7000 ms from reopening, which is when the removal timer hides it.
    m_env->time.advance(6700ms);
    QVERIFY(!named("TipText")->isVisible());
}

// The form's help context is 80. Command5 has its own context of 0, yet F1 on it still resolves to
// the window's 80, as it does on every control in the list.
void TestQuickTipsAttachment::f1AsksForTheWindowsTopicEverywhere()
{
    openForm();
    QCOMPARE(HelpContext::of(m_form.get()), 80);
    QCOMPARE(HelpContext::of(named("Command5")), 0);
    for (const char* name : {"Command3", "List2", "play_amt", "Check1", "Command5"})
        QVERIFY2(ContextHelpKey::contextFor(named(name)) == 80, name);
}

// Widgets are shown, so this needs the full application main.
QTEST_MAIN(TestQuickTipsAttachment)
#include "TestQuickTipsAttachment.moc"
