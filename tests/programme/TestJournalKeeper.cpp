// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalDatabase.h"
#include "JournalKeeper.h"
#include "JournalService.h"
#include "JournalWriter.h"
#include "PhraseSlots.h"
#include "RepeatLoop.h"
#include "SettingKeys.h"
#include "TestEnvironment.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <sys/resource.h>

using namespace std::chrono_literals;

namespace {

// While it lives, no byte can be written into any file of the process: the
// journal meets a disk without room as the system reports it (a write that
// fails, which SQLite calls an I/O error). The room told by the gauge is
// the test's to set.
class NoRoomOnDisk {
public:
    // Lowers only the soft file-size limit to 0 and keeps the hard one. Writing past that limit
    // raises SIGXFSZ; with the signal ignored, the write returns an error instead. ok() is true
    // only when both reading and setting the limit succeeded.
    NoRoomOnDisk()
    {
        // The write fails instead of ending the process.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none{};
        m_ok = getrlimit(RLIMIT_FSIZE, &m_was) == 0;
        none = m_was;
        none.rlim_cur = 0;
        m_ok = m_ok && setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    // Puts back the limit and the signal handler that were in place before.
    ~NoRoomOnDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_was);
        std::signal(SIGXFSZ, m_signal);
    }
    NoRoomOnDisk(const NoRoomOnDisk&) = delete;
    NoRoomOnDisk& operator=(const NoRoomOnDisk&) = delete;
    bool ok() const { return m_ok; }

private:
    // The limits as they were, for the destructor to restore.
    rlimit m_was{};
    // The SIGXFSZ handler as it was.
    void (*m_signal)(int) = nullptr;
    bool m_ok = false;
};

} // namespace

// What the repeat loop and the lesson runner announce, as the journal keeps
// it, on virtual time.
class TestJournalKeeper : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aStretchRunsFromStartToStop_data();
    void aStretchRunsFromStartToStop();
    void anotherPhraseEndsOneStretchAndBeginsTheNext();
    void minuteMarksBoundWhatACrashLoses();
    void closingEndsTheSoundingStretch();
    void missedLessonsAreKept();
    void troubleWithTheFileIsToldOnceAndPlayGoesOn();
    void theServiceTellsTroubleOverItsWindowAndForgetsAtStart();
    void heardClipsBeyondTheirRoomGoWithTheirFiles();
    void aFailureOnADiskWithoutRoomIsAFullDisk_data();
    void aFailureOnADiskWithoutRoomIsAFullDisk();
    void whatPlaysOnAFullDiskIsWrittenOnceThereIsRoom();
    void whatWaitsForRoomIsBounded();

private:
    QList<Journal::Stretch> stretches();
    // The virtual clock's time when the test began: now minus elapsed. After advance(5s), a
    // stretch begun then is at startMs() + 5000.
    qint64 startMs() const
    {
        return m_env->time.now().toMSecsSinceEpoch() - m_env->time.elapsedMs();
    }

    // Declared in build order. cleanup destroys them in reverse, because the keeper holds
    // references to the writer and the loop, and those use the environment's clock and settings.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<RepeatLoop> m_loop;
    std::unique_ptr<JournalWriter> m_writer;
    std::unique_ptr<JournalKeeper> m_keeper;
    QString m_path;
};

void TestJournalKeeper::init()
{
    m_env = std::make_unique<TestEnvironment>();
    // Eight slots, p1 to p8, each with a file whose fake length is 1500 ms.
    for (int slot = 1; slot <= 8; ++slot) {
        const QString file = m_env->file(QStringLiteral("p%1.wav").arg(slot));
        PhraseSlots::write(m_env->settings, slot, QStringLiteral("p%1").arg(slot), file);
        m_env->fakeAudio.lengths[file] = 1500;
    }
    m_loop = std::make_unique<RepeatLoop>(m_env->fakeAudio, m_env->time, m_env->settings);
    m_path = JournalService::pathIn(m_env->programDir);
    m_writer = std::make_unique<JournalWriter>(m_path, m_env->time);
    // Set before the keeper exists; the offsets checked later, 3600 in March and 7200 in summer,
    // come from this zone.
    m_env->time.setZone(QTimeZone("Europe/Berlin"));
    m_keeper = std::make_unique<JournalKeeper>(*m_writer, *m_loop, m_env->settings, m_env->time);
}

// Keeper first, then writer, loop and environment, so nothing outlives what it refers to.
void TestJournalKeeper::cleanup()
{
    m_keeper.reset();
    m_writer.reset();
    m_loop.reset();
    m_env.reset();
}

QList<Journal::Stretch> TestJournalKeeper::stretches()
{
    // Flushes so queued writes reach the file, then reads through a separate connection. An
    // unreadable file yields an empty list, and the count checks fail instead of crashing.
    m_writer->flush();
    JournalDatabase reader(m_path, QStringLiteral("reader"));
    if (!reader.openForReading().ok())
        return {};
    return reader.stretches(0, std::numeric_limits<qint64>::max());
}

// Each stop reason of the loop must be kept as its own ending, and each loop source as the
// matching journal source.
void TestJournalKeeper::aStretchRunsFromStartToStop_data()
{
    QTest::addColumn<RepeatLoop::Source>("source");
    QTest::addColumn<RepeatLoop::StopReason>("reason");
    QTest::addColumn<Journal::Source>("kept");
    QTest::addColumn<Journal::Ending>("ending");
    using R = RepeatLoop::StopReason;
    using E = Journal::Ending;
    const auto hand = RepeatLoop::Source::Hand;
    QTest::newRow("by hand, stop button")
        << hand << R::User << Journal::Source::Hand << E::StopButton;
    QTest::newRow("programme, phase end") << RepeatLoop::Source::Programme << R::PhaseEnd
                                          << Journal::Source::Programme << E::PhaseEnd;
    QTest::newRow("lesson, its end")
        << RepeatLoop::Source::Lesson << R::LessonEnd << Journal::Source::Lesson << E::LessonEnd;
    QTest::newRow("quiet hours") << RepeatLoop::Source::Lesson << R::QuietHours
                                 << Journal::Source::Lesson << E::QuietHours;
    QTest::newRow("daily limit") << hand << R::DailyLimit << Journal::Source::Hand << E::DailyLimit;
    QTest::newRow("menu command") << hand << R::MenuCommand << Journal::Source::Hand
                                  << E::MenuCommand;
    QTest::newRow("quit") << hand << R::Quit << Journal::Source::Hand << E::Quit;
}

void TestJournalKeeper::aStretchRunsFromStartToStop()
{
    QFETCH(RepeatLoop::Source, source);
    QFETCH(RepeatLoop::StopReason, reason);
    QFETCH(Journal::Source, kept);
    QFETCH(Journal::Ending, ending);
    // Playing starts 5 s in and stops 210 s later, so the stretch runs from 5000 to 215000 ms
    // after the start. The 60 s after the stop must not lengthen it.
    m_env->time.advance(5s);
    m_loop->setPause(2500);
    m_loop->play(2, source);
    m_env->time.advance(210s);
    m_loop->stop(reason);
    m_env->time.advance(60s);

    const QList<Journal::Stretch> kept_ = stretches();
    QCOMPARE(kept_.size(), 1);
    const Journal::Stretch& s = kept_[0];
    QCOMPARE(s.startMs, startMs() + 5'000);
    QCOMPARE(s.endMs, startMs() + 215'000);
    QVERIFY(!s.open);
    QCOMPARE(s.ending, ending);
    QCOMPARE(s.source, kept);
    QCOMPARE(s.slot, 2);
    QCOMPARE(s.phrase, QStringLiteral("p2"));
    QCOMPARE(s.file, m_env->file(QStringLiteral("p2.wav")));
    QCOMPARE(s.pauseMs, 2500);
    QCOMPARE(s.utcOffsetSecs, 3600); // Berlin in March
}

void TestJournalKeeper::anotherPhraseEndsOneStretchAndBeginsTheNext()
{
    // Starting slot 3 while slot 1 sounds ends the first stretch with OtherPhrase at the very
    // instant the second begins; the second then runs 30 s.
    m_loop->play(1, RepeatLoop::Source::Hand);
    m_env->time.advance(60s);
    m_loop->play(3, RepeatLoop::Source::Hand);
    m_env->time.advance(30s);
    m_loop->stop(RepeatLoop::StopReason::User);
    const QList<Journal::Stretch> kept = stretches();
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept[0].phrase, QStringLiteral("p1"));
    QCOMPARE(kept[0].ending, Journal::Ending::OtherPhrase);
    QCOMPARE(kept[0].endMs, kept[1].startMs);
    QCOMPARE(kept[1].phrase, QStringLiteral("p3"));
    QCOMPARE(kept[1].endMs - kept[1].startMs, 30'000);
}

// The next start closes what a crash left open at its last mark: at most a
// minute is lost.
void TestJournalKeeper::minuteMarksBoundWhatACrashLoses()
{
    m_loop->play(1, RepeatLoop::Source::Programme);
    // After 150 s the last minute mark is at 120 s, so the stored stretch is open and 120000 ms
    // long: the 30 s after that mark are what a crash would lose.
    m_env->time.advance(150s);
    QList<Journal::Stretch> kept = stretches();
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept[0].open);
    QCOMPARE(kept[0].endMs - kept[0].startMs, 120'000);

    // A second writer opening the file acts as the next start: it closes the open stretch at its
    // last mark with CrashRecovered.
    JournalDatabase nextStart(m_path, QStringLiteral("next start"));
    QVERIFY(nextStart.openForWriting().ok());
    kept = nextStart.stretches(0, std::numeric_limits<qint64>::max());
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0].ending, Journal::Ending::CrashRecovered);
    QCOMPARE(kept[0].endMs - kept[0].startMs, 120'000);
}

void TestJournalKeeper::closingEndsTheSoundingStretch()
{
    m_loop->play(4, RepeatLoop::Source::Hand);
    m_env->time.advance(42s);
    // Destroying the keeper ends the sounding stretch with Quit at the current time, 42 s after it
    // began.
    m_keeper.reset();
    const QList<Journal::Stretch> kept = stretches();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0].ending, Journal::Ending::Quit);
    QCOMPARE(kept[0].endMs - kept[0].startMs, 42'000);
}

void TestJournalKeeper::missedLessonsAreKept()
{
    // Built by hand: 06:00 UTC on a summer day, 15 minutes long. The offset stored, 7200, comes
    // from the Berlin zone, not from the UTC start.
    LessonPlanner::Occurrence lesson;
    lesson.lesson.slot = Lesson::PlayList;
    lesson.start = QDateTime(QDate(2026, 7, 1), QTime(6, 0), QTimeZone::utc());
    lesson.end = lesson.start.addSecs(15 * 60);
    m_keeper->lessonMissed(lesson, LessonPlanner::Missed::QuietHours);
    lesson.lesson.slot = 5;
    // Slot 5 is stored under its phrase name from the settings, "p5"; the play-list slot is stored
    // as "Play list".
    m_keeper->lessonMissed(lesson, LessonPlanner::Missed::NotRunning);
    m_writer->flush();
    JournalDatabase reader(m_path, QStringLiteral("reader"));
    QVERIFY(reader.openForReading().ok());
    const QList<Journal::MissedLesson> missed =
        reader.missedLessons(0, std::numeric_limits<qint64>::max());
    QCOMPARE(missed.size(), 2);
    QCOMPARE(missed[0].phrase, QStringLiteral("Play list"));
    QCOMPARE(missed[0].why, Journal::MissedWhy::QuietHours);
    QCOMPARE(missed[0].utcOffsetSecs, 7200); // Berlin in summer
    QCOMPARE(missed[0].endMs - missed[0].startMs, 15 * 60'000);
    QCOMPARE(missed[1].phrase, QStringLiteral("p5"));
    QCOMPARE(missed[1].why, Journal::MissedWhy::NotRunning);
}

// The journal path is made a folder, so no write can succeed. Playing must go on regardless, and
// the trouble signal must come exactly once despite three stretches and their minute marks.
void TestJournalKeeper::troubleWithTheFileIsToldOnceAndPlayGoesOn()
{
    m_keeper.reset();
    m_writer.reset();
    QFile::remove(m_path);
    QVERIFY(QDir().mkpath(m_path)); // a folder where the file should be
    m_writer = std::make_unique<JournalWriter>(m_path, m_env->time);
    // Spies before the keeper exists so that no early report is missed.
    QSignalSpy trouble(m_writer.get(), &JournalWriter::trouble);
    m_keeper = std::make_unique<JournalKeeper>(*m_writer, *m_loop, m_env->settings, m_env->time);
    // The fake audio device created last, whose commands count the plays.
    RecordingWaveDevice* player = m_env->fakeAudio.devices.last();
    const auto plays = [player] { return player->commands.count(QStringLiteral("play")); };
    m_loop->setPause(500);
    for (int slot = 1; slot <= 3; ++slot) {
        m_loop->play(slot, RepeatLoop::Source::Hand);
        m_env->time.advance(130s);
    }
    m_loop->stop(RepeatLoop::StopReason::User);
    m_writer->flush();
    QTRY_COMPARE(trouble.size(), 1);
    QVERIFY(trouble[0][0].toString().contains(QStringLiteral("Parlavo plays as always")));
    // Three stretches of 130 s make 390 s of play, and each repetition takes 1.5 s of sound plus
    // 0.5 s of pause, 2 s in all, so at least 195 plays.
    QVERIFY(plays() >= 3 * 130 / 2);
    // Lets any late events run, then checks that no second report came.
    QCoreApplication::processEvents();
    QCOMPARE(trouble.size(), 1);
}

void TestJournalKeeper::theServiceTellsTroubleOverItsWindowAndForgetsAtStart()
{
    m_keeper.reset();
    m_writer.reset();
    {
        JournalDatabase db(m_path, QStringLiteral("seed"));
        QVERIFY(db.openForWriting().ok());
        const qint64 now = m_env->time.now().toMSecsSinceEpoch();
        // One stretch 400 days old and one 20 days old; with a 12-month setting, only the recent
        // one should survive the service starting.
        for (const qint64 daysAgo : {400, 20}) {
            Journal::Stretch s;
            s.startMs = now - daysAgo * 86'400'000LL;
            s.phrase = QStringLiteral("p1"); // and no file: a slot may have none
            const qint64 id = db.beginStretch(s);
            QVERIFY(id > 0);
            QVERIFY(db.endStretch(id, s.startMs + 60'000, Journal::Ending::StopButton));
        }
    }
    m_env->settings.setValue(SettingKeys::journalForgetMonths(), 12);
    AppContext context = m_env->context();
    QWidget owner;
    {
        // Starting the service forgets old entries. Nothing is wrong with the file, so no dialog
        // may appear.
        JournalService service(context, *m_loop, &owner);
        service.writer().flush();
    }
    {
        JournalDatabase reader(m_path, QStringLiteral("reader"));
        QVERIFY(reader.openForReading().ok());
        QCOMPARE(reader.stretches(0, std::numeric_limits<qint64>::max()).size(), 1);
    }
    QVERIFY(m_env->dialogs.shown().isEmpty());

    // A damaged file: kept aside, a new one begun, and the owner told once.
    QFile file(m_path);
    // 8192 bytes of text: not a database at all.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(8192, 'x'));
    file.close();
    // Queued before the service starts, so the damage dialog is answered when it appears.
    m_env->dialogs.willAnswer(Answer::Ok);
    {
        JournalService service(context, *m_loop, &owner);
        service.writer().flush();
        // The dialog may come through the event loop, so the test waits for it.
        QTRY_COMPARE(m_env->dialogs.shown().size(), 1);
        // Ten seconds of play after the recovery must land in the new journal, which then holds
        // exactly that one stretch.
        m_loop->play(1, RepeatLoop::Source::Hand);
        m_env->time.advance(10s);
        m_loop->stop(RepeatLoop::StopReason::User);
    }
    const ScriptedDialogs::Shown told = m_env->dialogs.shown().first();
    // The dialog is parented to the widget given to the service.
    QCOMPARE(told.parent, &owner);
    QVERIFY(told.text.startsWith(QStringLiteral("The training journal was damaged")));
    QVERIFY(told.text.contains(QStringLiteral("journal.db.bad-")));
    JournalDatabase reader(m_path, QStringLiteral("reader"));
    QVERIFY(reader.openForReading().ok());
    QCOMPARE(reader.stretches(0, std::numeric_limits<qint64>::max()).size(), 1);
    QVERIFY(m_env->dialogs.problems().isEmpty());
}

void TestJournalKeeper::heardClipsBeyondTheirRoomGoWithTheirFiles()
{
    const QString folder = m_env->programDir + QStringLiteral("/heard");
    QVERIFY(QDir().mkpath(folder));
    QStringList clips;
    for (int i = 0; i < 4; ++i) {
        clips.append(folder + QStringLiteral("/%1.flac").arg(i));
        QFile file(clips.last());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1000, 'c'));
        file.close();
        // Each clip is 1000 bytes, and addHeard is given 3000 bytes of room. The first clip is
        // starred and flushed on its own before the others are added.
        Journal::HeardAttempt heard{0,   1000LL * i,   500,  0,     QStringLiteral("p1"),
                                    0.9, clips.last(), 1000, i == 0};
        m_writer->addHeard(heard, 3000);
        if (i == 0)
            m_writer->flush();
    }
    m_writer->flush();
    // The starred first one stays; of the others the oldest went.
    QVERIFY(QFile::exists(clips[0]));
    QVERIFY(!QFile::exists(clips[1]));
    QVERIFY(QFile::exists(clips[2]));
    QVERIFY(QFile::exists(clips[3]));
    JournalDatabase reader(m_path, QStringLiteral("reader"));
    QVERIFY(reader.openForReading().ok());
    QList<Journal::HeardAttempt> kept = reader.heardAttempts(0, 10'000);
    QCOMPARE(kept.size(), 3);
    // The rows read back are clips 0, 2 and 3 in order of start, so this removes clip 2 and its
    // file. Starring clip 3 then leaves two rows, both starred.
    m_writer->removeHeard(kept[1].id, kept[1].clip);
    m_writer->setStarred(kept[2].id, true);
    m_writer->flush();
    QVERIFY(!QFile::exists(clips[2]));
    kept = reader.heardAttempts(0, 10'000);
    QCOMPARE(kept.size(), 2);
    QVERIFY(kept[0].starred && kept[1].starred);
}

// Lets the Problem enum be used as a test data column.
Q_DECLARE_METATYPE(JournalDatabase::Problem)

void TestJournalKeeper::aFailureOnADiskWithoutRoomIsAFullDisk_data()
{
    using P = JournalDatabase::Problem;
    QTest::addColumn<P>("problem");
    QTest::addColumn<qint64>("room"); // bytes, -1 when the disk cannot tell
    QTest::addColumn<P>("judged");
    const qint64 lots = 20'000'000'000;
    // Failed or CannotOpen with less room than FullBelowBytes becomes Full. Exactly
    // FullBelowBytes, plenty of room, or an unknown room (-1) stays Failed, and every other
    // problem is left as it came.
    QTest::newRow("an I/O error, no room: full") << P::Failed << qint64(0) << P::Full;
    QTest::newRow("an I/O error, less than a megabyte: full")
        << P::Failed << JournalWriter::FullBelowBytes - 1 << P::Full;
    QTest::newRow("an I/O error, a megabyte left: not full")
        << P::Failed << JournalWriter::FullBelowBytes << P::Failed;
    QTest::newRow("an I/O error with room: a failing disk") << P::Failed << lots << P::Failed;
    QTest::newRow("an I/O error, room unknown") << P::Failed << qint64(-1) << P::Failed;
    QTest::newRow("cannot open, no room: full") << P::CannotOpen << qint64(0) << P::Full;
    QTest::newRow("SQLite's own full, room told") << P::Full << lots << P::Full;
    QTest::newRow("locked stays locked") << P::Locked << qint64(0) << P::Locked;
    QTest::newRow("read-only stays read-only") << P::ReadOnly << qint64(0) << P::ReadOnly;
    QTest::newRow("damaged stays damaged") << P::Corrupt << qint64(0) << P::Corrupt;
    QTest::newRow("no trouble is none") << P::None << qint64(0) << P::None;
}

void TestJournalKeeper::aFailureOnADiskWithoutRoomIsAFullDisk()
{
    QFETCH(JournalDatabase::Problem, problem);
    QFETCH(qint64, room);
    QFETCH(JournalDatabase::Problem, judged);
    // The detail text and an empty kept copy; only the problem and the room decide the outcome.
    const JournalDatabase::Outcome outcome{problem, QStringLiteral("disk I/O error"), {}};
    QCOMPARE(JournalWriter::judged(outcome, room).problem, judged);
}

void TestJournalKeeper::whatPlaysOnAFullDiskIsWrittenOnceThereIsRoom()
{
    // A journal that exists, then meets a full disk.
    m_loop->play(1, RepeatLoop::Source::Hand);
    m_env->time.advance(10s);
    m_loop->stop(RepeatLoop::StopReason::User);
    QCOMPARE(stretches().size(), 1);
    // The gauge reads this by reference, so setting room later changes what the next try sees.
    std::atomic<qint64> room{0};
    m_writer->setRoomGauge([&room](const QString&) { return room.load(); });
    QSignalSpy trouble(m_writer.get(), &JournalWriter::trouble);
    {
        // While this lives, every write fails, so play goes on while the writer holds back what it
        // cannot write.
        NoRoomOnDisk full;
        QVERIFY(full.ok());
        m_loop->play(2, RepeatLoop::Source::Hand);
        m_writer->flush();
        QTRY_VERIFY(m_writer->isWaitingForRoom());
        // Minute marks, and two tries that find no room yet.
        m_env->time.advance(150s);
        m_loop->stop(RepeatLoop::StopReason::User);
        m_loop->play(3, RepeatLoop::Source::Lesson);
        m_env->time.advance(30s); // a third try
        m_loop->stop(RepeatLoop::StopReason::LessonEnd);
        m_writer->flush();
    }
    // Several failed tries, yet a single report, worded as a full disk.
    QTRY_COMPARE(trouble.size(), 1);
    QVERIFY2(trouble[0][0].toString().startsWith(
                 QStringLiteral("The training journal cannot be written: the disk is full.")),
             qPrintable(trouble[0][0].toString()));
    QVERIFY(m_writer->isWaitingForRoom());
    // None of what waited has reached the file yet.
    QCOMPARE(stretches().size(), 1);

    // Room again: the next try writes it all, in order.
    room = 20'000'000'000;
    // A minute on the virtual clock brings the next try.
    m_env->time.advance(60s);
    const QList<Journal::Stretch> kept = stretches();
    QCOMPARE(kept.size(), 3);
    QCOMPARE(kept[1].slot, 2);
    // Slot 2 began at 10 s, when slot 1 stopped, and stopped 150 s later, at 160 s.
    QCOMPARE(kept[1].startMs, startMs() + 10'000);
    QCOMPARE(kept[1].endMs, startMs() + 160'000);
    QCOMPARE(kept[1].ending, Journal::Ending::StopButton);
    QCOMPARE(kept[2].source, Journal::Source::Lesson);
    QCOMPARE(kept[2].endMs - kept[2].startMs, 30'000);
    QCOMPARE(kept[2].ending, Journal::Ending::LessonEnd);
    QTRY_VERIFY(!m_writer->isWaitingForRoom());
    // Recovery brings no second report.
    QCOMPARE(trouble.size(), 1);

    // Nothing waits any more: what plays now is written as it plays.
    m_loop->play(4, RepeatLoop::Source::Hand);
    // Four rows now, including the open one just begun; stretches() flushes before reading.
    QCOMPARE(stretches().size(), 4);
}

void TestJournalKeeper::whatWaitsForRoomIsBounded()
{
    m_loop->play(1, RepeatLoop::Source::Hand);
    m_env->time.advance(10s);
    m_loop->stop(RepeatLoop::StopReason::User);
    QCOMPARE(stretches().size(), 1);
    std::atomic<qint64> room{0};
    m_writer->setRoomGauge([&room](const QString&) { return room.load(); });
    // A stretch of five hours waits as its start, its last minute mark and
    // its end; then more missed lessons than there is room for.
    const int missedKept = JournalWriter::MostWaiting - 3;
    {
        NoRoomOnDisk full;
        QVERIFY(full.ok());
        m_loop->play(2, RepeatLoop::Source::Programme);
        m_writer->flush();
        QTRY_VERIFY(m_writer->isWaitingForRoom());
        m_env->time.advance(5h);
        m_loop->stop(RepeatLoop::StopReason::PhaseEnd);
        for (int i = 0; i < missedKept + 10; ++i) {
            m_writer->addMissed({0, i * 1000LL, i * 1000LL + 500, 0, QStringLiteral("p1"), 1,
                                 Journal::MissedWhy::NotRunning});
        }
        m_writer->flush();
    }
    room = 20'000'000'000;
    m_env->time.advance(60s);
    const QList<Journal::Stretch> kept = stretches();
    QCOMPARE(kept.size(), 2);
    // Though only its start, last mark and end waited, the stretch comes back whole: five hours,
    // ending with PhaseEnd.
    QCOMPARE(kept[1].endMs - kept[1].startMs, 5 * 3'600'000);
    QCOMPARE(kept[1].ending, Journal::Ending::PhaseEnd);
    JournalDatabase reader(m_path, QStringLiteral("reader"));
    QVERIFY(reader.openForReading().ok());
    // The queue is bounded: only missedKept of the missed lessons were written, and the ten extra
    // were not.
    QCOMPARE(reader.missedLessons(0, std::numeric_limits<qint64>::max()).size(), missedKept);
    QTRY_VERIFY(!m_writer->isWaitingForRoom());
}

// A full application, not a GUI-less one, because the service needs a QWidget owner.
QTEST_MAIN(TestJournalKeeper)
#include "TestJournalKeeper.moc"
