// SPDX-License-Identifier: GPL-3.0-or-later
#include "LessonTimetable.h"
#include "SettingsBatch.h"
#include "SettingsStore.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Checks how a lesson row is read from text and written back, how the rows in the "lessons"
// section are read with the bad ones set aside, and how a whole timetable is written.
class TestLessonTimetable : public QObject {
    Q_OBJECT
private slots:
    void rowsAreReadOnlyWhenWhole_data();
    void rowsAreReadOnlyWhenWhole();
    void aBadRowIsSkippedAndTheRestKept();
    void rowsPastTheLastAreSkippedWithAWord();
    void aLongBadRowIsQuotedByItsStart();
    void theTimetableIsWrittenWhole();
};

// Each row has six fields split by '|': on or off, seven day flags, a zero-padded HH:MM start, a
// length in minutes, a slot or "list", and a pause in milliseconds. The valid rows sit on the
// limits (length 1 to 120, slot 1 to 8, pause 0 to 10000), and each invalid row breaks just one
// rule.
void TestLessonTimetable::rowsAreReadOnlyWhenWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("weekday mornings, slot 3") << u"on|1111100|07:30|15|3|1000"_s << true;
    QTest::newRow("switched off, play list, no pause") << u"off|0000011|17:00|120|list|0"_s << true;
    QTest::newRow("midnight, one minute, longest pause") << u"on|1000000|00:00|1|8|10000"_s << true;
    QTest::newRow("no such time") << u"on|1111111|25:61|15|1|1000"_s << false;
    QTest::newRow("time without leading zero") << u"on|1111111|7:30|15|1|1000"_s << false;
    QTest::newRow("length 0") << u"on|1111111|07:30|0|1|1000"_s << false;
    QTest::newRow("length past two hours") << u"on|1111111|07:30|121|1|1000"_s << false;
    QTest::newRow("no such slot") << u"on|1111111|07:30|15|9|1000"_s << false;
    QTest::newRow("slot by name") << u"on|1111111|07:30|15|Hello|1000"_s << false;
    QTest::newRow("pause past ten seconds") << u"on|1111111|07:30|15|1|10001"_s << false;
    QTest::newRow("six days") << u"on|111111|07:30|15|1|1000"_s << false;
    QTest::newRow("neither on nor off") << u"yes|1111111|07:30|15|1|1000"_s << false;
    QTest::newRow("a field missing") << u"on|1111111|07:30|15|1"_s << false;
    QTest::newRow("a field too many") << u"on|1111111|07:30|15|1|1000|x"_s << false;
    // A space before the length is enough to reject the row, so numbers are not trimmed.
    QTest::newRow("blanks in a number") << u"on|1111111|07:30| 15|1|1000"_s << false;
}

// A valid row must also format back to the very same text, so toText undoes fromText exactly for
// these rows.
void TestLessonTimetable::rowsAreReadOnlyWhenWhole()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const auto lesson = LessonTimetable::fromText(text);
    QCOMPARE(lesson.has_value(), valid);
    if (lesson)
        QCOMPARE(LessonTimetable::toText(*lesson), text);
}

// The unreadable lesson2 between two good rows must not stop the rows after it from being read.
void TestLessonTimetable::aBadRowIsSkippedAndTheRestKept()
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(u"avilo.ini"_s));
    QVERIFY(settings.write(u"lessons"_s, u"lesson1"_s, u"on|1111100|07:30|15|3|1000"_s));
    QVERIFY(settings.write(u"lessons"_s, u"lesson2"_s, u"on|1111100|25:61|15|3|1000"_s));
    QVERIFY(settings.write(u"lessons"_s, u"lesson3"_s, u"on|0000011|17:00|10|list|500"_s));
    const LessonTimetable::Read read = LessonTimetable::read(settings);
    QCOMPARE(read.lessons.size(), 2);
    QCOMPARE(read.lessons[0].start, QTime(7, 30));
    // The "list" field reads as the PlayList slot value.
    QCOMPARE(read.lessons[1].slot, int(Lesson::PlayList));
    // A skipped row is reported as its key, '=', and its text.
    QCOMPARE(read.skipped, QStringList{u"lesson2=on|1111100|25:61|15|3|1000"_s});
}

// Twenty rows are all the timetable holds: the rest are told like any row
// that cannot be read, and so is a key that names no row.
void TestLessonTimetable::rowsPastTheLastAreSkippedWithAWord()
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(u"avilo.ini"_s));
    SettingsBatch batch;
    // Writes lesson1 to lesson22 with the minute equal to the row number, zero-padded; for
    // example, row 7 starts at 07:07.
    for (int row = 1; row <= 22; ++row)
        batch.set(u"lessons"_s, u"lesson%1"_s.arg(row),
                  u"on|1111111|07:%1|15|1|1000"_s.arg(row, 2, 10, QChar(u'0')));
    // "lesson05" has a leading zero, so it names no row, even though its text is valid.
    batch.set(u"lessons"_s, u"lesson05"_s, u"on|1111111|08:00|15|1|1000"_s);
    QVERIFY(settings.apply(batch));
    const LessonTimetable::Read read = LessonTimetable::read(settings);
    // Only lesson1 to lesson20 are kept, so the last start is 07:20.
    QCOMPARE(read.lessons.size(), 20);
    QCOMPARE(read.lessons.last().start, QTime(7, 20));
    // The two rows past the twentieth come first, then the badly named key.
    QCOMPARE(read.skipped, (QStringList{u"lesson21=on|1111111|07:21|15|1|1000"_s,
                                        u"lesson22=on|1111111|07:22|15|1|1000"_s,
                                        u"lesson05=on|1111111|08:00|15|1|1000"_s}));
}

void TestLessonTimetable::aLongBadRowIsQuotedByItsStart()
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(u"avilo.ini"_s));
    // The row is over 200,000 characters long and invalid because of its 25:61 start.
    const QString row = u"on|1111111|25:61|15|1|"_s + QString(200'000, u'x');
    QVERIFY(settings.write(u"lessons"_s, u"lesson1"_s, row));
    const LessonTimetable::Read read = LessonTimetable::read(settings);
    QCOMPARE(read.skipped.size(), 1);
    // The report is only the first 80 characters of "lesson1=" plus the row, followed by an
    // ellipsis (U+2026).
    QCOMPARE(read.skipped[0], (u"lesson1="_s + row).first(80) + u'\u2026');
}

void TestLessonTimetable::theTimetableIsWrittenWhole()
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(u"avilo.ini"_s));
    // An unrelated section is written first, so the test can later show that it survives.
    QVERIFY(settings.write(u"words"_s, u"word1"_s, u"Hello"_s));
    // Three default lessons. Each is then changed in one way so that the round trip covers the
    // start, the enabled flag, the slot and the days.
    QList<Lesson> lessons(3);
    lessons[1].start = QTime(17, 45);
    lessons[1].enabled = false;
    lessons[2].slot = Lesson::PlayList;
    // 0x41 sets bits 0 and 6 of the day mask.
    lessons[2].days = 0x41;
    // write returns a batch, and nothing reaches the store until apply.
    QVERIFY(settings.apply(LessonTimetable::write(lessons)));
    QCOMPARE(LessonTimetable::read(settings).lessons, lessons);
    // A shorter timetable leaves no rows of the longer one behind.
    QVERIFY(settings.apply(LessonTimetable::write(lessons.mid(0, 1))));
    // After writing one lesson, reading gives back exactly one, so the rows numbered two and three
    // were removed.
    QCOMPARE(LessonTimetable::read(settings).lessons, lessons.mid(0, 1));
    QCOMPARE(settings.read(u"words"_s, u"word1"_s), u"Hello"_s);
}

QTEST_GUILESS_MAIN(TestLessonTimetable)
#include "TestLessonTimetable.moc"
