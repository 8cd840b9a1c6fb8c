// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalDatabase.h"
#include "PermissionsObeyed.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a stretch that has just begun: it is open, and its end equals its start. The offset,
// slot, source and pause are fixed, and the file path is made from the phrase, so stretch(T0,
// "Old") points at "/data/avilo/Old.wav". Tests rebuild their expected rows from this helper, so
// changing a default here changes what they compare against.
Journal::Stretch stretch(qint64 startMs, const QString& phrase = QStringLiteral("Hello"))
{
    Journal::Stretch s;
    s.startMs = startMs;
    s.endMs = startMs;
    s.open = true;
    s.utcOffsetSecs = 3600;
    s.phrase = phrase;
    s.file = QStringLiteral("/data/avilo/") + phrase + QStringLiteral(".wav");
    s.slot = 2;
    s.source = Journal::Source::Programme;
    s.pauseMs = 2500;
    return s;
}

// Returns the whole file as bytes, or an empty array when the file cannot be opened. A missing
// file and an empty file therefore read the same. The tests take snapshots with it before and
// after opening, to prove a file was left byte for byte as it was.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

constexpr qint64 T0 = 1'780'000'000'000; // an instant in 2026
constexpr qint64 Minute = 60'000;

} // namespace

// QtTest calls init before each slot, so every case starts with a fresh temporary folder and no
// journal file in it.
class TestJournalDatabase : public QObject {
    Q_OBJECT
private slots:
    void init();
    void keepsWhatWasWritten();
    void spansFindEveryStretchThatSoundedInThem();
    void aStretchACrashLeftOpenEndsAtItsLastMark();
    void aDamagedFileIsKeptAsideAndANewOneBegun_data();
    void aDamagedFileIsKeptAsideAndANewOneBegun();
    void aReadOnlyFileIsReportedAndLeftAlone();
    void aLockHeldByAnotherProgramIsReported();
    void aJournalFromANewerProgramIsLeftAlone();
    void forgettingKeepsRecentAndSoundingStretches();
    void aJournalOfTheFirstVersionIsBroughtUpToDate();
    void heardAttemptsAreStarredAndRemoved();

private:
    // The path lies in an "avilo" subfolder that init does not create. The tests expect
    // openForWriting to succeed there as it is, and they make the folder themselves only when they
    // write the file without it.
    QString m_path;
    // Held by pointer so that init can replace it for each case; replacing it destroys the
    // previous QTemporaryDir, which removes that folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestJournalDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("avilo/journal.db"));
}

void TestJournalDatabase::keepsWhatWasWritten()
{
    JournalDatabase db(m_path, QStringLiteral("w"));
    QVERIFY(db.openForWriting().ok());
    // The id of the new row: positive on success, and 0 on failure, as the lock case shows.
    const qint64 id = db.beginStretch(stretch(T0));
    QVERIFY(id > 0);
    // A mark moves the end forward while the stretch stays open: afterwards the stretch reads as
    // open, ends at T0 + 1 minute and has no ending yet.
    QVERIFY(db.markStretch(id, T0 + Minute));
    QList<Journal::Stretch> found = db.stretches(T0, T0 + 10 * Minute);
    QCOMPARE(found.size(), 1);
    QVERIFY(found[0].open);
    QCOMPARE(found[0].endMs, T0 + Minute);
    QVERIFY(!found[0].ending);

    // The expected row is rebuilt from the same helper, so every field not set here must come back
    // exactly as it was begun.
    QVERIFY(db.endStretch(id, T0 + 90'000, Journal::Ending::QuietHours));
    Journal::Stretch expected = stretch(T0);
    expected.id = id;
    expected.endMs = T0 + 90'000;
    expected.open = false;
    expected.ending = Journal::Ending::QuietHours;
    found = db.stretches(T0, T0 + 10 * Minute);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0], expected);
    // Ended once: a late second end changes nothing.
    QVERIFY(db.endStretch(id, T0 + 5 * Minute, Journal::Ending::Quit));
    // The second endStretch still returned true, yet the row keeps the end time and the ending of
    // the first call.
    QCOMPARE(db.stretches(T0, T0 + 10 * Minute)[0], expected);

    // The id is left 0 here because the database assigns it; it is copied back from the stored row
    // before comparing, so every other field must round-trip.
    Journal::MissedLesson missed{0,
                                 T0 + 2 * Minute,
                                 T0 + 17 * Minute,
                                 7200,
                                 QStringLiteral("Play list"),
                                 0,
                                 Journal::MissedWhy::RecorderOpen};
    QVERIFY(db.addMissed(missed));
    const QList<Journal::MissedLesson> lessons = db.missedLessons(T0, T0 + 10 * Minute);
    QCOMPARE(lessons.size(), 1);
    missed.id = lessons[0].id;
    QCOMPARE(lessons[0], missed);

    // Another connection, as another reader would, sees it all.
    JournalDatabase reader(m_path, QStringLiteral("r"));
    QVERIFY(reader.openForReading().ok());
    QCOMPARE(reader.stretches(T0, T0 + 10 * Minute).size(), 1);
    // Asks the writer's own connection, by name, which journal mode SQLite has: the writer is
    // expected to have switched the file to write-ahead logging.
    QSqlQuery mode(QSqlDatabase::database(QStringLiteral("w")));
    QVERIFY(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
    QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
}

// Spans are in minutes from T0 and the query asks for 0 to 60. An end of 0 marks the stretch that
// stays open: it is marked at 40 and never ended.
void TestJournalDatabase::spansFindEveryStretchThatSoundedInThem()
{
    JournalDatabase db(m_path, QStringLiteral("w"));
    QVERIFY(db.openForWriting().ok());
    // Before, across the start, inside, across the end, after; one still open.
    const QList<std::pair<qint64, qint64>> spans{{-30, -20}, {-5, 5},  {10, 20},
                                                 {55, 65},   {70, 80}, {30, 0}};
    for (const auto& [from, to] : spans) {
        const qint64 id = db.beginStretch(stretch(T0 + from * Minute));
        if (to != 0)
            QVERIFY(db.endStretch(id, T0 + to * Minute, Journal::Ending::StopButton));
        else
            QVERIFY(db.markStretch(id, T0 + 40 * Minute));
    }
    QList<qint64> starts;
    for (const Journal::Stretch& s : db.stretches(T0, T0 + 60 * Minute))
        starts.append((s.startMs - T0) / Minute);
    // Results come in order of start, not of insertion: the open stretch, added last, comes third.
    // The stretch from -30 to -20 and the one from 70 to 80 lie wholly outside the span and are
    // left out.
    QCOMPARE(starts, (QList<qint64>{-5, 10, 30, 55}));
}

void TestJournalDatabase::aStretchACrashLeftOpenEndsAtItsLastMark()
{
    qint64 finished = 0;
    {
        JournalDatabase db(m_path, QStringLiteral("w"));
        QVERIFY(db.openForWriting().ok());
        finished = db.beginStretch(stretch(T0 - 10 * Minute));
        QVERIFY(db.endStretch(finished, T0 - 5 * Minute, Journal::Ending::StopButton));
        const qint64 open = db.beginStretch(stretch(T0));
        QVERIFY(db.markStretch(open, T0 + Minute));
        QVERIFY(db.markStretch(open, T0 + 2 * Minute));
        // The program is killed here: nothing more is written.
    }
    // Opening for writing again is what closes the stretch left open. It ends at its last mark, T0
    // + 2 minutes, with CrashRecovered, while the stretch that was ended properly keeps StopButton
    // and its own end.
    JournalDatabase db(m_path, QStringLiteral("w2"));
    QVERIFY(db.openForWriting().ok());
    const QList<Journal::Stretch> found = db.stretches(T0 - Minute * 60, T0 + Minute * 60);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].ending, Journal::Ending::StopButton);
    QCOMPARE(found[0].endMs, T0 - 5 * Minute);
    QVERIFY(!found[1].open);
    QCOMPARE(found[1].endMs, T0 + 2 * Minute);
    QCOMPARE(found[1].ending, Journal::Ending::CrashRecovered);
}

// Three kinds of damage: a file that was never a database, a broken header, and a broken table
// page.
void TestJournalDatabase::aDamagedFileIsKeptAsideAndANewOneBegun_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("not a database") << "text";
    QTest::newRow("header overwritten") << "header";
    QTest::newRow("a page of the tables overwritten") << "page";
}

void TestJournalDatabase::aDamagedFileIsKeptAsideAndANewOneBegun()
{
    QFETCH(QString, damage);
    // The folder is made here because this case writes the file itself before any JournalDatabase
    // has run.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (damage == QLatin1String("text")) {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("hello, I am not a journal\n");
    } else {
        {
            // Four hundred rows make the file long enough that the 4096 bytes from offset 4096
            // fall inside it.
            JournalDatabase db(m_path, QStringLiteral("fill"));
            QVERIFY(db.openForWriting().ok());
            for (int i = 0; i < 400; ++i) {
                const qint64 id = db.beginStretch(stretch(T0 + i * Minute));
                QVERIFY(db.endStretch(id, T0 + i * Minute + 30'000, Journal::Ending::StopButton));
            }
        }
        // Written back into the file itself, as a closed journal is.
        QVERIFY(!QFile::exists(m_path + QStringLiteral("-wal")));
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The header, or the first page of the stretches' table.
        QVERIFY(file.seek(damage == QLatin1String("header") ? 0 : 4096));
        // The first 100 bytes are the SQLite file header. Either way, the region is filled with a
        // single repeated byte.
        file.write(QByteArray(damage == QLatin1String("header") ? 100 : 4096, '\x5a'));
    }
    // Taken before opening, so the kept copy can be checked to be the damaged file unchanged.
    const QByteArray damaged = contents(m_path);

    JournalDatabase db(m_path, QStringLiteral("w"));
    // Damage does not leave the object closed. The outcome says Corrupt and names the kept copy,
    // path + ".bad-" plus a suffix that is not checked, and a new empty journal is open and
    // writable.
    const JournalDatabase::Outcome outcome = db.openForWriting();
    QCOMPARE(outcome.problem, JournalDatabase::Problem::Corrupt);
    QVERIFY(outcome.keptCopy.startsWith(m_path + QStringLiteral(".bad-")));
    QCOMPARE(contents(outcome.keptCopy), damaged);
    QVERIFY(db.isOpen());
    QCOMPARE(db.stretches(0, T0 * 2).size(), 0);
    QVERIFY(db.beginStretch(stretch(T0)) > 0);
}

void TestJournalDatabase::aReadOnlyFileIsReportedAndLeftAlone()
{
    {
        JournalDatabase db(m_path, QStringLiteral("fill"));
        QVERIFY(db.openForWriting().ok());
        QVERIFY(db.beginStretch(stretch(T0)) > 0);
    }
    const QByteArray before = contents(m_path);
    // Owner and group may read but not write; the file now holds one stretch.
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup));
    // Gives the owner write access back on any exit from the case, including an early return from
    // a failed QVERIFY.
    const auto restore = qScopeGuard(
        [this] { QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner); });
    const PermissionsObeyed obeyed;
    JournalDatabase db(m_path, QStringLiteral("w"));
    const JournalDatabase::Outcome outcome = db.openForWriting();
    QVERIFY(!outcome.ok());
    // Only Corrupt moves a file aside. A file that cannot be written must fail some other way, and
    // the detail is printed if it does not.
    QVERIFY2(outcome.problem != JournalDatabase::Problem::Corrupt, qPrintable(outcome.detail));
    QCOMPARE(contents(m_path), before);
    // No "*.bad-*" copy may appear beside the journal.
    QCOMPARE(QDir(QFileInfo(m_path).absolutePath()).entryList({"*.bad-*"}, QDir::Files).size(), 0);
}

void TestJournalDatabase::aLockHeldByAnotherProgramIsReported()
{
    JournalDatabase db(m_path, QStringLiteral("w"));
    QVERIFY(db.openForWriting().ok());
    // A plain second connection to the same file, standing for another program.
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("o"));
    other.setDatabaseName(m_path);
    QVERIFY(other.open());
    {
        QSqlQuery hold(other);
        // While this exclusive transaction is open, a write fails without throwing: beginStretch
        // returns 0, and lastProblem says why.
        QVERIFY(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QCOMPARE(db.beginStretch(stretch(T0)), 0);
        QCOMPARE(db.lastProblem().problem, JournalDatabase::Problem::Locked);
        QVERIFY(hold.exec(QStringLiteral("COMMIT")));
    }
    other.close();
    // The handle is emptied before removeDatabase, which expects no QSqlDatabase to still refer to
    // the connection.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("o"));
    // Locked is not sticky: once the other program commits, the same object writes again.
    QVERIFY(db.beginStretch(stretch(T0)) > 0);
}

void TestJournalDatabase::aJournalFromANewerProgramIsLeftAlone()
{
    {
        JournalDatabase db(m_path, QStringLiteral("fill"));
        QVERIFY(db.openForWriting().ok());
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("fill")));
        // A schema version above the program's own, as if a newer program had written the file.
        QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = 7")));
    }
    JournalDatabase db(m_path, QStringLiteral("w"));
    // A newer journal is refused: nothing is opened, and the file is neither moved aside nor
    // deleted.
    QCOMPARE(db.openForWriting().problem, JournalDatabase::Problem::Newer);
    QVERIFY(!db.isOpen());
    QVERIFY(QFile::exists(m_path));
}

void TestJournalDatabase::forgettingKeepsRecentAndSoundingStretches()
{
    JournalDatabase db(m_path, QStringLiteral("w"));
    QVERIFY(db.openForWriting().ok());
    // Ends 90 minutes before T0, so it is forgotten.
    const qint64 old = db.beginStretch(stretch(T0 - 100 * Minute, QStringLiteral("Old")));
    QVERIFY(db.endStretch(old, T0 - 90 * Minute, Journal::Ending::StopButton));
    // Ends 5 minutes after T0, so it is kept although it began before.
    const qint64 across = db.beginStretch(stretch(T0 - 5 * Minute, QStringLiteral("Across")));
    QVERIFY(db.endStretch(across, T0 + 5 * Minute, Journal::Ending::StopButton));
    // Ends 40 minutes before T0, so it is forgotten.
    QVERIFY(db.addMissed({0, T0 - 50 * Minute, T0 - 40 * Minute, 0, QStringLiteral("Hi"), 1,
                          Journal::MissedWhy::NotRunning}));
    // Never ended nor marked; it is kept because it is still open, although it began 200 minutes
    // before T0.
    db.beginStretch(stretch(T0 - 200 * Minute, QStringLiteral("Sounding")));
    // The count covers both tables: the old stretch and the missed lesson.
    QCOMPARE(db.forgetBefore(T0), 2);
    QStringList left;
    for (const Journal::Stretch& s : db.stretches(0, T0 * 2))
        left.append(s.phrase);
    // The order is by start: the open one began first.
    QCOMPARE(left, (QStringList{"Sounding", "Across"}));
    QCOMPARE(db.missedLessons(0, T0 * 2).size(), 0);
}

// A journal written before what was heard was kept: its entries stay, and
// it keeps heard attempts from then on.
void TestJournalDatabase::aJournalOfTheFirstVersionIsBroughtUpToDate()
{
    // SQLite creates the file but not a missing folder.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    {
        // Builds the first schema by hand, with text values for source and ending and only two
        // tables, and sets user_version to 1. The 'stop button' text must later read back as
        // Ending::StopButton.
        QSqlDatabase old =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        old.setDatabaseName(m_path);
        QVERIFY(old.open());
        QSqlQuery q(old);
        for (const char* statement :
             {"PRAGMA journal_mode=WAL",
              "CREATE TABLE stretch (id INTEGER PRIMARY KEY, start_ms INTEGER NOT NULL,"
              " end_ms INTEGER, mark_ms INTEGER NOT NULL, utc_offset INTEGER NOT NULL,"
              " phrase TEXT NOT NULL, file TEXT NOT NULL, slot INTEGER NOT NULL,"
              " source TEXT NOT NULL, ending TEXT, pause_ms INTEGER NOT NULL)",
              "CREATE INDEX stretch_by_end ON stretch (coalesce(end_ms, mark_ms))",
              "CREATE TABLE missed_lesson (id INTEGER PRIMARY KEY, start_ms INTEGER NOT NULL,"
              " end_ms INTEGER NOT NULL, utc_offset INTEGER NOT NULL, phrase TEXT NOT NULL,"
              " slot INTEGER NOT NULL, why TEXT NOT NULL)",
              "CREATE INDEX missed_by_start ON missed_lesson (start_ms)",
              "INSERT INTO stretch VALUES (1, 1000, 61000, 61000, 0, 'Hello', '/x/Hello.wav', 1,"
              " 'hand', 'stop button', 1000)",
              "PRAGMA user_version = 1"})
            QVERIFY2(q.exec(QString::fromLatin1(statement)), statement);
        old.close();
    }
    // Called once `old` and its query are out of scope, so no handle still uses the connection.
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));

    JournalDatabase db(m_path, QStringLiteral("w"));
    // Opening for writing brings the file to SchemaVersion without losing the old row.
    QVERIFY(db.openForWriting().ok());
    // The row from the first schema starts at 1000 ms, well inside 0 to T0.
    const QList<Journal::Stretch> kept = db.stretches(0, T0);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0].ending, Journal::Ending::StopButton);
    QSqlQuery version(QSqlDatabase::database(QStringLiteral("w")));
    QVERIFY(version.exec(QStringLiteral("PRAGMA user_version")) && version.next());
    QCOMPARE(version.value(0).toInt(), JournalDatabase::SchemaVersion);
    Journal::HeardAttempt heard{
        0,     T0,   900, 3600, QStringLiteral("Hello"), 0.82, QStringLiteral("/x/heard/1.flac"),
        12345, false};
    // The new id is written into the struct so the read-back can be compared whole.
    heard.id = db.addHeard(heard);
    QVERIFY(heard.id > 0);
    // A span of one millisecond from T0 still finds the attempt that starts at T0.
    QCOMPARE(db.heardAttempts(T0, T0 + 1), QList<Journal::HeardAttempt>{heard});
}

// Which clips go to make room the clip store decides (TestClipStore).
void TestJournalDatabase::heardAttemptsAreStarredAndRemoved()
{
    JournalDatabase db(m_path, QStringLiteral("w"));
    QVERIFY(db.openForWriting().ok());
    QList<qint64> ids;
    // Five attempts one minute apart, each with a null phrase.
    for (int i = 0; i < 5; ++i)
        ids.append(db.addHeard({0, T0 + i * Minute, 700, 0, QString(), 0.1,
                                QStringLiteral("/x/%1.flac").arg(i), 100, false}));
    QVERIFY(db.setStarred(ids[0], true));
    QVERIFY(db.removeHeard(ids[1]));
    QCOMPARE(db.heardAttempts(0, T0 * 2).size(), 4);
    // The first result is the earliest attempt, ids[0], the one just starred.
    QCOMPARE(db.heardAttempts(0, T0 * 2).first().starred, true);
    // The null phrase reads back equal to an empty string.
    QCOMPARE(db.heardAttempts(0, T0 * 2).first().phrase, QString(""));
}

QTEST_GUILESS_MAIN(TestJournalDatabase)
#include "TestJournalDatabase.moc"
