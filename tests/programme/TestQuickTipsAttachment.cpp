// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContextHelpKey.h"
#include "HelpContext.h"
#include "QuickTipsAttachment.h"
#include "TestEnvironment.h"
#include "Timer.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>

using namespace std::chrono_literals;

// The tips on a plain window that carries the programming window's named
// controls at their places. At 96 dpi one pixel is 15 twips.
class TestQuickTipsAttachment : public QObject {
    Q_OBJECT
private slots:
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
    QWidget* named(const char* name) { return m_form->findChild<QWidget*>(name); }
    static QRect twips(int left, int top, int width, int height)
    {
        return {qRound(left / 15.0), qRound(top / 15.0), qRound(width / 15.0),
                qRound(height / 15.0)};
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<AppContext> m_context;
    QuickTips::Memory m_memory;
    std::unique_ptr<QWidget> m_form;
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
    m_form.reset();
}

void TestQuickTipsAttachment::openForm()
{
    m_form = std::make_unique<QWidget>();
    QWidget* form = m_form.get();
    form->setObjectName("Form5");
    form->setFixedSize(9090 / 15, 6240 / 15);
    const auto place = [&](QWidget* w, const char* name, QRect where) {
        w->setObjectName(name);
        w->setGeometry(where);
    };
    // The zones lie under their bars and reach a little around them.
    const struct {
        const char* zone;
        const char* bar;
        QRect zonePlace, barPlace;
    } zones[] = {
        {"Image1", "play_amt", twips(345, 705, 4485, 285), twips(360, 690, 4455, 285)},
        {"Image2", "silence_amt", twips(345, 1665, 4485, 285), twips(360, 1680, 4455, 255)},
        {"Image3", "cycle_val", twips(5985, 2265, 2565, 285), twips(6000, 2280, 2535, 255)},
        {"Image4", "HScroll1", twips(5985, 3345, 2565, 285), twips(6045, 3360, 2535, 255)},
    };
    for (const auto& z : zones) {
        place(new QLabel(form), z.zone, z.zonePlace);
        place(new QScrollBar(Qt::Horizontal, form), z.bar, z.barPlace);
    }
    place(new QListWidget(form), "List1", twips(360, 2400, 3255, 1425));
    place(new QListWidget(form), "List2", twips(360, 4440, 3255, 1230));
    place(new QPushButton("Add", form), "Command3", twips(3840, 2880, 855, 495));
    place(new QPushButton("Delete", form), "Command4", twips(3840, 4800, 855, 495));
    place(new QPushButton("Play", form), "Command1", twips(5760, 5160, 1215, 495));
    place(new QPushButton("Cancel", form), "Command2", twips(7440, 5160, 1095, 495));
    place(new QPushButton("Stop", form), "Command5", twips(6720, 5760, 975, 375));
    place(new QCheckBox(form), "Check1", twips(600, 5925, 210, 195));
    place(new QLabel("Quick Tips  On / Off ", form), "Label49", twips(900, 5925, 1800, 195));
    auto* tip = new QTextEdit("Text1", form);
    place(tip, "TipText", {});
    tip->hide();

    m_attachment = QuickTipsAttachment::attach(*form, *m_context, m_memory);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

void TestQuickTipsAttachment::moveTo(QWidget* widget, QPoint local)
{
    QTest::mouseMove(m_form->windowHandle(), widget->mapTo(m_form.get(), local));
}

// Open for a while, and the pointer has crossed the background.
void TestQuickTipsAttachment::settle()
{
    openForm();
    m_env->time.advance(7s);
    moveTo(m_form.get(), {300, 150});
    QCOMPARE(m_attachment->tips().state(), QuickTips::State::Idle);
}

void TestQuickTipsAttachment::addButtonTipComesAndGoes()
{
    settle();
    QWidget* tip = named("TipText");
    moveTo(named("Command3"), {10, 10});
    moveTo(named("Command3"), {27, 16}); // last seen here: 405, 240 twips in
    m_env->time.advance(299ms);
    QVERIFY(!tip->isVisible());
    m_env->time.advance(1ms);
    QVERIFY(tip->isVisible());
    QCOMPARE(qobject_cast<QTextEdit*>(tip)->toPlainText(),
             QStringLiteral("This button adds a selected phrase to the play list."));
    QCOMPARE(tip->geometry(), twips(3840 + 405 - 1300, 2880 + 240 + 300, 52 * 72, 300));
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

void TestQuickTipsAttachment::onlyTheBareBackgroundClearsTheTip()
{
    settle();
    moveTo(named("Command4"), {5, 5});
    m_env->time.advance(300ms);
    QCOMPARE(m_attachment->tips().state(), QuickTips::State::Shown);
    moveTo(named("Label49"), {5, 5}); // a caption is no background
    QCOMPARE(m_attachment->tips().state(), QuickTips::State::Shown);
    moveTo(m_form.get(), {590, 10});
    QCOMPARE(m_attachment->tips().state(), QuickTips::State::Idle);
    QVERIFY(!named("TipText")->isVisible());
}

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

void TestQuickTipsAttachment::playClearsTheTip()
{
    settle();
    moveTo(named("Command1"), {5, 5});
    m_env->time.advance(300ms);
    QVERIFY(named("TipText")->isVisible());
    qobject_cast<QPushButton*>(named("Command1"))->click();
    QVERIFY(!named("TipText")->isVisible());
    QCOMPARE(m_attachment->tips().state(), QuickTips::State::Idle);
}

void TestQuickTipsAttachment::switchIsRestoredAndStored()
{
    m_env->settings.write("cycletips", "val", "1");
    openForm();
    auto* check = qobject_cast<QCheckBox*>(named("Check1"));
    QVERIFY(check->isChecked());
    QVERIFY(!m_attachment->tips().tipDelay().isEnabled());
    QVERIFY(!m_attachment->tips().tipRemover().isEnabled());

    moveTo(named("Command3"), {5, 5}); // tips are off
    m_env->time.advance(1s);
    QVERIFY(!named("TipText")->isVisible());
    moveTo(check, {3, 3}); // the switch keeps its own tip
    m_env->time.advance(300ms);
    QVERIFY(named("TipText")->isVisible());
    QVERIFY(qobject_cast<QTextEdit*>(named("TipText"))
                ->toPlainText()
                .startsWith("Clicking here will create these \"Handy\" tips."));

    check->click();
    QCOMPARE(m_env->settings.read("cycletips", "val"), QStringLiteral("0"));
    check->click();
    QCOMPARE(m_env->settings.read("cycletips", "val"), QStringLiteral("1"));
}

void TestQuickTipsAttachment::reopeningShowsTheLastTipAgain()
{
    settle();
    moveTo(named("Command3"), {27, 16});
    m_env->time.advance(300ms);
    const QRect place = named("TipText")->geometry();
    m_form.reset();

    openForm();
    QVERIFY(!named("TipText")->isVisible());
    m_env->time.advance(300ms);
    QVERIFY(named("TipText")->isVisible());
    QCOMPARE(named("TipText")->geometry(), place);
    m_env->time.advance(6700ms);
    QVERIFY(!named("TipText")->isVisible());
}

void TestQuickTipsAttachment::f1AsksForTheWindowsTopicEverywhere()
{
    openForm();
    QCOMPARE(HelpContext::of(m_form.get()), 80);
    QCOMPARE(HelpContext::of(named("Command5")), 0);
    for (const char* name : {"Command3", "List2", "play_amt", "Check1", "Command5"})
        QVERIFY2(ContextHelpKey::contextFor(named(name)) == 80, name);
}

QTEST_MAIN(TestQuickTipsAttachment)
#include "TestQuickTipsAttachment.moc"
