// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalDatabase.h"
#include "JournalKeeper.h"
#include "JournalService.h"
#include "JournalWriter.h"
#include "LessonRunner.h"
#include "LessonTimetable.h"
#include "PlayList.h"
#include "RepeatLoop.h"
#include "ScheduleRunner.h"
#include "SettingKeys.h"
#include "SettingsBatch.h"
#include "SoundGate.h"
#include "TestEnvironment.h"

#include <QMetaEnum>
#include <QtTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {
const QTimeZone berlin("Europe/Berlin");

// Turns a Q_ENUM value into its key, so reports read "Lesson" or "User" instead of numbers. A
// value with no key gives a null string.
template <typename E> QString nameOf(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}
} // namespace

// Lessons, the quiet hours and the daily limit over the real repeat loop and
// schedule runner, on virtual time that starts at 06:55 UTC (07:55 in
// Berlin) on a Thursday.
class TestLessonRunner : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aLessonPlaysItsLengthThroughTheRepeatLoop();
    void theUsersPlayWinsAndTheLessonTakesTheRest();
    void theStopButtonEndsTheLessonForTheDay();
    void aLessonDuringTheRecorderIsMissed();
    void quietHoursSilenceAProgrammeThatPlaysOnAfterThem();
    void quietHoursStopAPhrasePlayedByHand_data();
    void quietHoursStopAPhrasePlayedByHand();
    void theDailyLimitSilencesAProgramme();
    void unreadableRowsAreReportedOnce();
    void unreadValuesAreReportedWithTheRows_data();
    void unreadValuesAreReportedWithTheRows();

private:
    void addLesson(const QString& row);
    void setQuietHours(const QString& from, const QString& to);
    void makeRunner(const QTimeZone& zone = berlin);
    int plays() const;

    // Holds the settings, the data store, the fake audio devices and the dialogs that every other
    // member here is built over.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeTimeSource> m_time;
    std::unique_ptr<RepeatLoop> m_loop;
    std::unique_ptr<SoundGate> m_gate;
    std::unique_ptr<LessonRunner> m_runner;
    // These two flags are read through LessonRunner::Busy at each check, so a test can flip them
    // after makeRunner().
    bool m_recorderOpen = false;
    bool m_programmeRunning = false;
    // One line per started or stopped signal of the loop, stamped with the fake clock's UTC time.
    QStringList m_reports;
};

void TestLessonRunner::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->writeDefaultNames();
    // Slot 1 gets a 700 ms phrase and slot 2 a 1500 ms one. plays() counts depend on these
    // lengths.
    m_env->settings.write(SettingKeys::slotFile(1), m_env->file(u"one.wav"_s));
    m_env->settings.write(SettingKeys::slotFile(2), m_env->file(u"two.wav"_s));
    m_env->fakeAudio.lengths[m_env->file(u"one.wav"_s)] = 700;
    m_env->fakeAudio.lengths[m_env->file(u"two.wav"_s)] = 1500;
    // A Thursday at 06:55 UTC, five minutes before an 08:00 Berlin lesson.
    m_time = std::make_unique<FakeTimeSource>(QDateTime(QDate(2026, 1, 15), QTime(6, 55), Qt::UTC));
    m_loop = std::make_unique<RepeatLoop>(m_env->fakeAudio, *m_time, m_env->settings);
    m_recorderOpen = false;
    m_programmeRunning = false;
    m_reports.clear();
    connect(m_loop.get(), &RepeatLoop::started, this, [this](int slot, RepeatLoop::Source source) {
        m_reports << u"%1 started %2 at %3"_s.arg(nameOf(source))
                         .arg(slot)
                         .arg(m_time->now().toUTC().time().toString(u"HH:mm:ss"_s));
    });
    connect(m_loop.get(), &RepeatLoop::stopped, this,
            [this](int slot, RepeatLoop::StopReason reason) {
                m_reports << u"%1 stopped %2 at %3"_s.arg(nameOf(reason))
                                 .arg(slot)
                                 .arg(m_time->now().toUTC().time().toString(u"HH:mm:ss"_s));
            });
}

// The runner and the gate hold references to the loop, so they go first. Any problem dialog raised
// during the test fails it here.
void TestLessonRunner::cleanup()
{
    m_runner.reset();
    m_gate.reset();
    m_loop.reset();
    QCOMPARE(m_env->dialogs.problems(), QStringList());
}

// Reads the current timetable, appends the parsed row and writes the list back. The row must
// parse, since its result is dereferenced.
void TestLessonRunner::addLesson(const QString& row)
{
    QList<Lesson> lessons = LessonTimetable::read(m_env->settings).lessons;
    lessons.append(*LessonTimetable::fromText(row));
    QVERIFY(m_env->settings.apply(LessonTimetable::write(lessons)));
}

void TestLessonRunner::setQuietHours(const QString& from, const QString& to)
{
    SettingsBatch quiet;
    quiet.set(u"quiet"_s, u"on"_s, u"1"_s)
        .set(u"quiet"_s, u"from"_s, from)
        .set(u"quiet"_s, u"to"_s, to);
    QVERIFY(m_env->settings.apply(quiet));
}

// Sets the clock's zone before building the gate and runner that read it. The gate exists before
// the runner, which takes it.
void TestLessonRunner::makeRunner(const QTimeZone& zone)
{
    m_time->setZone(zone);
    m_gate = std::make_unique<SoundGate>(m_env->settings, m_env->data, *m_time, *m_loop);
    LessonRunner::Busy busy{[this] { return m_programmeRunning; },
                            [this] { return m_recorderOpen; }};
    m_runner = std::make_unique<LessonRunner>(m_env->settings, *m_time, *m_loop, *m_gate,
                                              m_env->dialogs, busy);
}

// "play" commands the phrase player was given.
int TestLessonRunner::plays() const
{
    const auto* device = m_env->fakeAudio.devices.value(0);
    // No device means the player was never opened, which counts as zero plays.
    return device ? int(device->commands.count(u"play"_s)) : 0;
}

void TestLessonRunner::aLessonPlaysItsLengthThroughTheRepeatLoop()
{
    // The row gives 08:00, 15 minutes, slot 2 and a 500 ms pause, which the loop uses while the
    // lesson plays.
    addLesson(u"on|1111111|08:00|15|2|500"_s);
    makeRunner();
    QSignalSpy started(m_runner.get(), &LessonRunner::lessonStarted);
    m_time->advance(5min);
    QCOMPARE(m_reports, QStringList{u"Lesson started 2 at 07:00:00"_s});
    QCOMPARE(started.size(), 1);
    QCOMPARE(m_loop->pause(), 500);
    m_time->advance(15min);
    QCOMPARE(m_reports.value(1), u"LessonEnd stopped 2 at 07:15:00"_s);
    QCOMPARE(m_reports.size(), 2);
    // 900 s of a 1.5 s phrase with 0.5 s pauses.
    QCOMPARE(plays(), 450);
    // Once the lesson ends, the loop's pause no longer holds the lesson's 500.
    QCOMPARE(m_loop->pause(), 1000);
}

void TestLessonRunner::theUsersPlayWinsAndTheLessonTakesTheRest()
{
    addLesson(u"on|1111111|08:00|15|2|1000"_s);
    makeRunner();
    // 06:59Z: the hand play is already running when the lesson's 07:00Z comes.
    m_time->advance(4min);
    m_loop->play(1, RepeatLoop::Source::Hand);
    m_time->advance(6min); // 07:05
    QCOMPARE(m_reports, QStringList{u"Hand started 1 at 06:59:00"_s});
    // The lesson starts the moment the user's stop frees the sound at 07:05Z, and it still ends at
    // its planned 07:15Z.
    m_loop->stop(RepeatLoop::StopReason::User);
    m_time->advance(1s);
    m_time->advance(11min);
    QCOMPARE(
        m_reports,
        (QStringList{u"Hand started 1 at 06:59:00"_s, u"User stopped 1 at 07:05:00"_s,
                     u"Lesson started 2 at 07:05:00"_s, u"LessonEnd stopped 2 at 07:15:00"_s}));
}

void TestLessonRunner::theStopButtonEndsTheLessonForTheDay()
{
    addLesson(u"on|1111111|08:00|15|1|1000"_s);
    makeRunner();
    QSignalSpy ended(m_runner.get(), &LessonRunner::lessonEnded);
    // 07:02Z, two minutes into the lesson.
    m_time->advance(7min);
    QVERIFY(m_runner->lessonPlaying());
    // A release by the user ends the lesson at once, with lessonEnded. The next 30 minutes bring
    // no restart.
    m_loop->release(RepeatLoop::StopReason::User);
    QCOMPARE(ended.size(), 1);
    QVERIFY(!m_runner->lessonPlaying());
    m_time->advance(30min);
    QCOMPARE(m_reports,
             (QStringList{u"Lesson started 1 at 07:00:00"_s, u"User stopped 1 at 07:02:00"_s}));
}

void TestLessonRunner::aLessonDuringTheRecorderIsMissed()
{
    addLesson(u"on|1111111|08:00|15|1|1000"_s);
    makeRunner();
    QSignalSpy missed(m_runner.get(), &LessonRunner::lessonMissed);
    m_recorderOpen = true;
    m_time->advance(30min);
    QCOMPARE(m_reports, QStringList());
    QCOMPARE(missed.size(), 1);
    // The reason travels as the signal's second argument.
    QCOMPARE(missed[0][1].value<LessonPlanner::Missed>(), LessonPlanner::Missed::RecorderOpen);
}

// Quiet hours of 08:10–08:20 Berlin are 07:10–07:20Z.
void TestLessonRunner::quietHoursSilenceAProgrammeThatPlaysOnAfterThem()
{
    // Quiet from 08:10 to 08:20 Berlin time, over a programme of one hour.
    SettingsBatch quiet;
    quiet.set(u"quiet"_s, u"on"_s, u"1"_s)
        .set(u"quiet"_s, u"from"_s, u"08:10"_s)
        .set(u"quiet"_s, u"to"_s, u"08:20"_s);
    QVERIFY(m_env->settings.apply(quiet));
    makeRunner();
    PlayList list;
    list.append(u"Hello"_s);
    ScheduleRunner programme(m_env->settings, *m_time, *m_loop, list);
    programme.setGate(m_gate.get());
    QVERIFY(programme.start({60, 1, 0}));
    m_time->advance(15min + 1ms); // 07:10
    QCOMPARE(programme.status(), u"Quiet hours until 08:20"_s);
    QCOMPARE(m_reports.value(1), u"QuietHours stopped 1 at 07:10:00"_s);
    // Over the next nine quiet minutes the play count must not grow.
    const int playsInQuiet = plays();
    m_time->advance(9min);
    QCOMPARE(plays(), playsInQuiet);
    m_time->advance(1min); // 07:20
    QCOMPARE(m_reports.value(2), u"Programme started 1 at 07:20:00"_s);
    QVERIFY(programme.status().startsWith(u" Now Playing:   Hello"_s));
    QCOMPARE(programme.state(), ScheduleRunner::State::Playing);
    // Ends the programme before it goes out of scope with the runner still attached.
    programme.leave();
}

// Each zone's quiet start is 07:10Z. Kathmandu at UTC+5:45 shows 12:55. Los Angeles at UTC−8 shows
// 23:10 on the previous day, so its quiet hours span midnight.
void TestLessonRunner::quietHoursStopAPhrasePlayedByHand_data()
{
    // Each begins at 07:10 UTC, a quarter of an hour after the start.
    QTest::addColumn<QTimeZone>("zone");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("Berlin") << berlin << u"08:10"_s << u"08:20"_s;
    QTest::newRow("Kathmandu, 45 minutes off the hour")
        << QTimeZone("Asia/Kathmandu") << u"12:55"_s << u"13:05"_s;
    QTest::newRow("Los Angeles, over midnight")
        << QTimeZone("America/Los_Angeles") << u"23:10"_s << u"06:00"_s;
}

void TestLessonRunner::quietHoursStopAPhrasePlayedByHand()
{
    QFETCH(QTimeZone, zone);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QVERIFY(zone.isValid());
    setQuietHours(from, to);
    makeRunner(zone);
    const QString journal = JournalService::pathIn(m_env->programDir);
    // The writer and keeper watch the loop, so the journal records the stretches and why each one
    // ended.
    JournalWriter writer(journal, *m_time);
    JournalKeeper keeper(writer, *m_loop, m_env->settings, *m_time);

    m_time->advance(1min);
    m_loop->play(1, RepeatLoop::Source::Hand);
    // 07:09:59.999Z: still repeating one millisecond before the quiet start.
    m_time->advance(14min - 1ms);
    QVERIFY(m_loop->isRepeating());
    m_time->advance(1ms); // 07:10 UTC
    QCOMPARE(m_reports,
             (QStringList{u"Hand started 1 at 06:56:00"_s, u"QuietHours stopped 1 at 07:10:00"_s}));
    // Silenced there and then, not at the end of the repetition.
    const RecordingWaveDevice* player = m_env->fakeAudio.devices.value(0);
    QCOMPARE(player->commands.last(), u"stop"_s);
    QVERIFY(!m_loop->isRepeating());
    const int playsInQuiet = plays();
    m_time->advance(4min);
    QCOMPARE(plays(), playsInQuiet);

    // A click in the quiet hours plays all the same, and on past their end.
    m_loop->play(2, RepeatLoop::Source::Hand);
    m_time->advance(10min); // 07:24
    QVERIFY(m_loop->isRepeating());
    QVERIFY(plays() > playsInQuiet + 200);
    QCOMPARE(m_reports.size(), 3);
    QCOMPARE(m_reports.last(), u"Hand started 2 at 07:14:00"_s);
    m_loop->stop(RepeatLoop::StopReason::User);

    // The journal keeps why the first stretch ended.
    writer.flush();
    JournalDatabase reader(journal, u"reader"_s);
    QVERIFY(reader.openForReading().ok());
    const QList<Journal::Stretch> kept = reader.stretches(0, std::numeric_limits<qint64>::max());
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept[0].source, Journal::Source::Hand);
    QCOMPARE(kept[0].ending, Journal::Ending::QuietHours);
    QCOMPARE(kept[0].endMs,
             QDateTime(QDate(2026, 1, 15), QTime(7, 10), Qt::UTC).toMSecsSinceEpoch());
    // The user's stop is kept as the stop-button ending.
    QCOMPARE(kept[1].ending, Journal::Ending::StopButton);
}

void TestLessonRunner::theDailyLimitSilencesAProgramme()
{
    SettingsBatch limit;
    // A limit of two minutes, reached at 06:57Z by a programme started at 06:55Z.
    limit.set(u"limit"_s, u"on"_s, u"1"_s).set(u"limit"_s, u"minutes"_s, u"2"_s);
    QVERIFY(m_env->settings.apply(limit));
    makeRunner();
    PlayList list;
    list.append(u"Hello"_s);
    ScheduleRunner programme(m_env->settings, *m_time, *m_loop, list);
    programme.setGate(m_gate.get());
    QVERIFY(programme.start({10, 1, 0}));
    m_time->advance(3min);
    QCOMPARE(m_reports.value(1), u"DailyLimit stopped 1 at 06:57:00"_s);
    QCOMPARE(programme.status(), u"Daily limit of 2 minutes reached: silent until midnight"_s);
    // The day's count outlives the program.
    QCOMPARE(m_env->data.read(u"limit"_s, u"used"_s), u"120"_s);
    programme.leave();
}

void TestLessonRunner::unreadableRowsAreReportedOnce()
{
    // 25:61 is not a time, so this row cannot be read.
    QVERIFY(m_env->settings.write(u"lessons"_s, u"lesson1"_s, u"on|1111111|25:61|15|1|1000"_s));
    m_env->dialogs.willAnswer(Answer::Ok);
    makeRunner();
    // Not in the middle of the program's start: once its windows are up.
    QCOMPARE(m_env->dialogs.shown().size(), 0);
    // Spins the event loop until the dialog appears.
    QTRY_COMPARE(m_env->dialogs.shown().size(), 1);
    QVERIFY(m_env->dialogs.shown()[0].text.contains(u"lesson1=on|1111111|25:61|15|1|1000"_s));
    // Reloading the same unreadable row must not show the box again.
    m_runner->reload();
    QTest::qWait(10);
    QCOMPARE(m_env->dialogs.shown().size(), 1);
}

void TestLessonRunner::unreadValuesAreReportedWithTheRows_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("clipsmb");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("untold");
    // A row of over 200,000 characters, to check that only its start reaches the box.
    const QString longRow = u"on|1111111|25:61|15|1|"_s + QString(200'000, u'x');
    QTest::newRow("a bad row and a bad value: one box")
        << u"on|1111111|25:61|15|1|1000"_s << u"2GB"_s
        << QStringList{u"lesson1=on|1111111|25:61|15|1|1000"_s,
                       u"[listen] clipsmb=2GB is read as 1024"_s}
        << QStringList();
    QTest::newRow("a bad value alone")
        << QString() << u"1,024"_s << QStringList{u"[listen] clipsmb=1,024 is read as 1024"_s}
        << QStringList{u"lesson"_s};
    // Shows the first 80 characters of "lesson1=…" followed by an ellipsis. The 81-character start
    // must not appear, and neither must clipsmb, which is left unset here.
    QTest::newRow("a long bad row: its start")
        << longRow << QString() << QStringList{(u"lesson1="_s + longRow).first(80) + u'\u2026'}
        << QStringList{(u"lesson1="_s + longRow).first(81), u"clipsmb"_s};
}

// The lines not read as they stand are told in one box, each by its start.
void TestLessonRunner::unreadValuesAreReportedWithTheRows()
{
    QFETCH(QString, row);
    QFETCH(QString, clipsmb);
    QFETCH(QStringList, told);
    QFETCH(QStringList, untold);
    if (!row.isEmpty())
        QVERIFY(m_env->settings.write(u"lessons"_s, u"lesson1"_s, row));
    if (!clipsmb.isEmpty())
        QVERIFY(m_env->settings.write(SettingKeys::listenClipsMegabytes(), clipsmb));
    m_env->dialogs.willAnswer(Answer::Ok);
    makeRunner();
    QTRY_COMPARE(m_env->dialogs.shown().size(), 1);
    const QString text = m_env->dialogs.shown()[0].text;
    for (const QString& line : told)
        QVERIFY2(text.contains(line), qPrintable(line));
    for (const QString& line : untold)
        QVERIFY2(!text.contains(line), qPrintable(line));
    // Even with the long row, the whole box text stays under 1000 characters.
    QVERIFY(text.size() < 1000);
}

QTEST_MAIN(TestLessonRunner)
#include "TestLessonRunner.moc"
