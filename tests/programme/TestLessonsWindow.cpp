// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutostartEntry.h"
#include "LessonTimetable.h"
#include "LessonsWindow.h"
#include "TestEnvironment.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

// Drives the lessons window through its form: adding and deleting rows, saving lessons, quiet
// hours, the limit and listening, and showing rows that could not be read.
class TestLessonsWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aNewLessonIsSavedWithTheLimits();
    void badRowsAreShownAndTheRestKept();
    void aLongBadRowIsShownByItsStart();
    void quietHoursToTheEndOfTheDayStaySo();
    void startAtLoginWritesTheEntry();
    void twentyLessonsAtMost();
    void reportsAWindowWithItsTitle();

private:
    // Created again in init, so every test starts from a fresh settings store.
    std::unique_ptr<TestEnvironment> m_env;
    // Autostart entry kept under the test environment's root, so turning it on or off never
    // touches the real login setup.
    std::unique_ptr<AutostartEntry> m_autostart;
};

void TestLessonsWindow::init()
{
    // writeDefaultNames gives slot 1 the name "Hello", which the slot list below relies on.
    m_env = std::make_unique<TestEnvironment>();
    m_env->writeDefaultNames();
    m_autostart = std::make_unique<AutostartEntry>(m_env->root.filePath(u"autostart"_s),
                                                   u"org.example.parlavo"_s, u"/usr/bin/parlavo"_s);
}

void TestLessonsWindow::cleanup()
{
    // A dialog problem recorded during any test fails that test here.
    QCOMPARE(m_env->dialogs.problems(), QStringList());
}

void TestLessonsWindow::aNewLessonIsSavedWithTheLimits()
{
    AppContext context = m_env->context();
    // Created with new and deleted at the end of the test.
    auto* window = new LessonsWindow(context, *m_autostart);
    const LessonsWindow::Form& form = window->form();
    QCOMPARE(form.lessonTable->rowCount(), 0);
    // Delete is enabled only while the table has a row.
    QVERIFY(!form.deleteLesson->isEnabled());
    form.addLesson->click();
    QCOMPARE(form.lessonTable->rowCount(), 1);
    QVERIFY(form.deleteLesson->isEnabled());
    // What the row offers to play: the slots by name, then the play list.
    auto* plays = qobject_cast<QComboBox*>(form.lessonTable->cellWidget(0, 4));
    QVERIFY(plays);
    // Nine entries: eight slots, then the play list at index 8.
    QCOMPARE(plays->count(), 9);
    QCOMPARE(plays->itemText(0), u"1: Hello"_s);
    plays->setCurrentIndex(8);
    qobject_cast<QTimeEdit*>(form.lessonTable->cellWidget(0, 2))->setTime(QTime(17, 30));
    qobject_cast<QSpinBox*>(form.lessonTable->cellWidget(0, 3))->setValue(10);

    form.quietOn->setChecked(true);
    form.limitOn->setChecked(true);
    form.limitMinutes->setValue(90);
    // Listening is off until the owner asks, with its own defaults.
    QVERIFY(!form.listenOn->isChecked());
    QVERIFY(!form.listenMinutes->isEnabled());
    QCOMPARE(form.listenMinutes->value(), 15);
    QCOMPARE(form.clipsMegabytes->value(), 1024);
    form.listenOn->setChecked(true);
    form.listenMinutes->setValue(30);
    form.clipsMegabytes->setValue(200);
    form.saveLessons->click();

    const auto read = LessonTimetable::read(m_env->settings);
    QCOMPARE(read.lessons.size(), 1);
    // Fields left untouched keep the new row's defaults: on, every day, and a 1000 ms pause.
    QCOMPARE(LessonTimetable::toText(read.lessons[0]), u"on|1111111|17:30|10|list|1000"_s);
    QCOMPARE(m_env->settings.read(u"quiet"_s, u"on"_s), u"1"_s);
    // The test never set quiet from and to, so 20:00 and 07:00 are the defaults the window saves.
    QCOMPARE(m_env->settings.read(u"quiet"_s, u"from"_s), u"20:00"_s);
    QCOMPARE(m_env->settings.read(u"quiet"_s, u"to"_s), u"07:00"_s);
    QCOMPARE(m_env->settings.read(u"limit"_s, u"minutes"_s), u"90"_s);
    QCOMPARE(m_env->settings.read(u"listen"_s, u"on"_s), u"1"_s);
    QCOMPARE(m_env->settings.read(u"listen"_s, u"afterlesson"_s), u"30"_s);
    QCOMPARE(m_env->settings.read(u"listen"_s, u"clipsmb"_s), u"200"_s);
    // The existing sections are as they were.
    QCOMPARE(m_env->settings.read(u"words"_s, u"word1"_s), u"Hello"_s);
    delete window;
}

void TestLessonsWindow::badRowsAreShownAndTheRestKept()
{
    QVERIFY(m_env->settings.write(u"lessons"_s, u"lesson1"_s, u"on|1111100|25:61|15|3|1000"_s));
    QVERIFY(m_env->settings.write(u"lessons"_s, u"lesson2"_s, u"off|1111100|07:30|15|3|2500"_s));
    AppContext context = m_env->context();
    LessonsWindow window(context, *m_autostart);
    // Only lesson2 can be read, so the table has one row, and the label listing skipped rows is
    // visible.
    QCOMPARE(window.form().lessonTable->rowCount(), 1);
    QVERIFY(!window.form().skippedRows->isHidden());
    QVERIFY(window.form().skippedRows->text().contains(u"lesson1=on|1111100|25:61|15|3|1000"_s));
    // The pause of 2500 ms and the off state come through from the stored row.
    QCOMPARE(window.lessons().value(0).pauseMs, 2500);
    QVERIFY(!window.lessons().value(0).enabled);
}

void TestLessonsWindow::aLongBadRowIsShownByItsStart()
{
    const QString row = u"on|1111100|25:61|15|3|"_s + QString(200'000, u'x');
    QVERIFY(m_env->settings.write(u"lessons"_s, u"lesson1"_s, row));
    AppContext context = m_env->context();
    LessonsWindow window(context, *m_autostart);
    const QString shown = window.form().skippedRows->text();
    // The window shows the same 80-character start plus ellipsis as the timetable reader. The
    // check for 81 characters proves nothing longer is shown.
    QVERIFY(shown.contains((u"lesson1="_s + row).first(80) + u'\u2026'));
    QVERIFY(!shown.contains((u"lesson1="_s + row).first(81)));
}

// The time edit shows 24:00 as 00:00; saved untouched, quiet hours from
// 00:00 to 24:00 stay the whole day instead of becoming none.
void TestLessonsWindow::quietHoursToTheEndOfTheDayStaySo()
{
    QVERIFY(m_env->settings.write(u"quiet"_s, u"on"_s, u"1"_s));
    QVERIFY(m_env->settings.write(u"quiet"_s, u"from"_s, u"00:00"_s));
    QVERIFY(m_env->settings.write(u"quiet"_s, u"to"_s, u"24:00"_s));
    AppContext context = m_env->context();
    LessonsWindow window(context, *m_autostart);
    // Both ends show 00:00, so the window must remember that the end was 24:00.
    QCOMPARE(window.form().quietFrom->time(), QTime(0, 0));
    QCOMPARE(window.form().quietTo->time(), QTime(0, 0));
    QVERIFY(window.save());
    QCOMPARE(m_env->settings.read(u"quiet"_s, u"to"_s), u"24:00"_s);
    // Another end chosen is that end.
    window.form().quietTo->setTime(QTime(6, 0));
    QVERIFY(window.save());
    // Once the end is changed, the chosen time is saved as it is.
    QCOMPARE(m_env->settings.read(u"quiet"_s, u"to"_s), u"06:00"_s);
}

void TestLessonsWindow::startAtLoginWritesTheEntry()
{
    AppContext context = m_env->context();
    LessonsWindow window(context, *m_autostart);
    QVERIFY(!window.form().startAtLogin->isChecked());
    window.form().startAtLogin->setChecked(true);
    QVERIFY(window.save());
    // Saving with the box checked creates the entry, and saving with it unchecked removes it.
    QVERIFY(m_autostart->isOn());
    window.form().startAtLogin->setChecked(false);
    QVERIFY(window.save());
    QVERIFY(!m_autostart->isOn());
}

void TestLessonsWindow::twentyLessonsAtMost()
{
    AppContext context = m_env->context();
    LessonsWindow window(context, *m_autostart);
    // Five of the 25 clicks go past the cap of 20.
    for (int i = 0; i < 25; ++i)
        window.form().addLesson->click();
    QCOMPARE(window.form().lessonTable->rowCount(), 20);
    // Add is disabled at 20 rows, and deleting one row enables it again.
    QVERIFY(!window.form().addLesson->isEnabled());
    window.form().lessonTable->selectRow(3);
    window.form().deleteLesson->click();
    QCOMPARE(window.form().lessonTable->rowCount(), 19);
    QVERIFY(window.form().addLesson->isEnabled());
}

// A screen reader announces a window, not a "filler".
void TestLessonsWindow::reportsAWindowWithItsTitle()
{
    AppContext context = m_env->context();
    std::unique_ptr<LessonsWindow> window(new LessonsWindow(context, *m_autostart));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window.get());
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Window);
    // The accessible name is the window title, and the title must not be empty.
    QCOMPARE(face->text(QAccessible::Name), window->windowTitle());
    QVERIFY(!window->windowTitle().isEmpty());
}

QTEST_MAIN(TestLessonsWindow)
#include "TestLessonsWindow.moc"
