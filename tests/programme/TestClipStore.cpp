// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipStore.h"
#include "JournalDatabase.h"
#include "JournalService.h"
#include "JournalWriter.h"
#include "PermissionsObeyed.h"
#include "TestEnvironment.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <optional>

namespace {

constexpr qint64 Morning = 1768467600000; // 2026-01-15 09:00 UTC
constexpr qint64 Clip = 1000;             // bytes of each clip in these tests

// Succeeds only when the file opens and every byte is written. Later tests compare against the
// default 'c' fill.
bool writeFile(const QString& path, qint64 bytes, char fill = 'c')
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(bytes, fill)) == bytes;
}

// A file that cannot be opened reads as empty, which never equals the expected contents of a
// non-empty clip.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The name BirdListener's clips get, for an attempt `minutes` after the morning.
QString clipName(int minutes)
{
    // For example, minutes = 5 gives the time part "090500". Because names sort by time, sorting
    // by name also sorts by age.
    return QStringLiteral("heard-20260115-%1-000.flac")
        .arg(QTime(9, 0).addSecs(minutes * 60).toString(QStringLiteral("HHmmss")));
}

} // namespace

// The clips heard from the bird, as the one owner of their folder keeps
// them: beside a journal that may or may not be written, and with rows that
// older versions or other folders wrote.
class TestClipStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aRowKeepsTheClipsNameInTheFolder_data();
    void aRowKeepsTheClipsNameInTheFolder();
    void makingRoomRemovesNothingOutsideTheFolder_data();
    void makingRoomRemovesNothingOutsideTheFolder();
    void aFolderNeitherTakesNorFreesRoom();
    void theRoomHoldsWhenTheJournalCannotBeWritten_data();
    void theRoomHoldsWhenTheJournalCannotBeWritten();
    void whatNoRowNamesIsSweptAtTheStart_data();
    void whatNoRowNamesIsSweptAtTheStart();
    void roomIsMadeOldestUnstarredFirst();
    void aDamagedJournalsClipsStayWithItsCopy();

private:
    // With no name this returns the clip folder itself.
    QString heard(const QString& name = {}) const
    {
        const QString folder = ClipStore::folderIn(m_env->programDir);
        return name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
    }
    // A row as an older version (or another folder's Parlavo) wrote it.
    void writeOlderRow(const QString& clip, qint64 startMs, bool starred = false);
    // A clip heard now, through the store and the journal, as the listening
    // does it.
    void hearClip(JournalWriter& writer, int minutes, qint64 limitBytes);
    QStringList clipsLeft() const;

    // Each test function gets a fresh environment from init, so no test sees another's files.
    std::unique_ptr<TestEnvironment> m_env;
    QString m_journal;
};

void TestClipStore::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_journal = JournalService::pathIn(m_env->programDir);
    // The clip folder is made up front so that tests can place files in it before any writer runs.
    QVERIFY(QDir().mkpath(heard()));
}

void TestClipStore::cleanup()
{
    m_env.reset();
}

void TestClipStore::writeOlderRow(const QString& clip, qint64 startMs, bool starred)
{
    {
        // The connection lives only inside this block, so it is closed before the code under test
        // opens the same journal.
        JournalDatabase db(m_journal, QStringLiteral("older"));
        QVERIFY(db.openForWriting().ok());
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("older")));
        // The row is inserted with plain SQL, bypassing JournalWriter, so the clip column holds
        // exactly the text given: a bare name or a whole path. Each row claims Clip bytes.
        QVERIFY(query.prepare(QStringLiteral(
            "INSERT INTO heard (start_ms, length_ms, utc_offset, phrase, score, clip, clip_bytes,"
            " starred) VALUES (?, 500, 0, 'p1', 0.9, ?, ?, ?)")));
        query.addBindValue(startMs);
        query.addBindValue(clip);
        query.addBindValue(Clip);
        query.addBindValue(starred ? 1 : 0);
        QVERIFY(query.exec());
    }
}

void TestClipStore::hearClip(JournalWriter& writer, int minutes, qint64 limitBytes)
{
    const qint64 startMs = Morning + minutes * 60'000LL;
    // The store chooses the path and the lambda writes Clip bytes there. An empty path would mean
    // no clip was added.
    const ClipStore::Added added =
        writer.clips().add(startMs, [](const QString& path) { return writeFile(path, Clip); });
    QVERIFY(!added.path.isEmpty());
    // limitBytes is the budget the tests expect the clip folder to be kept under when this row is
    // added.
    writer.addHeard({0, startMs, 500, 0, QStringLiteral("p1"), 0.9, added.path, added.bytes, false},
                    limitBytes);
}

QStringList TestClipStore::clipsLeft() const
{
    // Directories and System entries (which include dangling links) are listed too, so a folder or
    // link named like a clip shows up. Name order is oldest first.
    return QDir(heard()).entryList({QStringLiteral("*.flac")},
                                   QDir::Files | QDir::System | QDir::Dirs, QDir::Name);
}

void TestClipStore::aRowKeepsTheClipsNameInTheFolder_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("older");
    // kept is what the clip column stores; readBack is what heardAttempts returns for the same
    // row.
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("readBack");
    // <heard> is the clip folder.
    QTest::newRow("a clip of the folder") << "<heard>/heard-1.flac" << false << "heard-1.flac"
                                          << "<heard>/heard-1.flac";
    QTest::newRow("an older version's row, by the clip's whole path")
        << "<heard>/heard-1.flac" << true << "<heard>/heard-1.flac"
        << "<heard>/heard-1.flac";
    QTest::newRow("a clip elsewhere")
        << "/elsewhere/heard-1.flac" << false << "/elsewhere/heard-1.flac"
        << "/elsewhere/heard-1.flac";
    QTest::newRow("a path that leads out of the folder")
        << "<heard>/../Hello.wav" << false << "<heard>/../Hello.wav"
        << "<heard>/../Hello.wav";
}

void TestClipStore::aRowKeepsTheClipsNameInTheFolder()
{
    QFETCH(QString, given);
    QFETCH(bool, older);
    QFETCH(QString, kept);
    QFETCH(QString, readBack);
    const auto real = [this](QString text) { return text.replace("<heard>", heard()); };
    if (older) {
        writeOlderRow(real(given), Morning);
    } else {
        JournalWriter writer(m_journal, m_env->time);
        // The limit is far above one clip, so no room is made during this case.
        writer.addHeard({0, Morning, 500, 0, QStringLiteral("p1"), 0.9, real(given), Clip, false},
                        1'000'000);
        writer.flush();
    }
    JournalDatabase db(m_journal, QStringLiteral("read"));
    QVERIFY(db.openForReading().ok());
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("read")));
    // The raw column shows the stored form, before heardAttempts resolves it.
    QVERIFY(query.exec(QStringLiteral("SELECT clip FROM heard")) && query.next());
    QCOMPARE(query.value(0).toString(), real(kept));
    // value(0) yields an empty attempt if nothing came back, so a missing row fails the comparison
    // instead of crashing.
    QCOMPARE(db.heardAttempts(Morning, Morning + 1).value(0).clip, real(readBack));
}

void TestClipStore::makingRoomRemovesNothingOutsideTheFolder_data()
{
    QTest::addColumn<QString>("rowClip");
    // victim is the real file that the row's path reaches. It must survive room being made.
    QTest::addColumn<QString>("victim");
    // <data> is the data folder, <root> the folder above it.
    QTest::newRow("a whole path in a copy of the data folder")
        << "<root>/copy/avilo/heard/" + clipName(0) << "<root>/copy/avilo/heard/" + clipName(0);
    // The path resolves through the clip folder's parent to Hello.wav in the data folder.
    QTest::newRow("a whole path leading out through ..") << "<data>/heard/../Hello.wav"
                                                         << "<data>/Hello.wav";
    // Resolved from the data folder, heard/../.. climbs to the folder above it.
    QTest::newRow("a relative path leading out through ..") << "heard/../../Pretty Bird.wav"
                                                            << "<root>/Pretty Bird.wav";
    // The link itself goes, as a clip of the folder.
    QTest::newRow("a link in the folder to a file outside")
        << "<data>/heard/" + clipName(0) << "<root>/linked.flac";
}

void TestClipStore::makingRoomRemovesNothingOutsideTheFolder()
{
    QFETCH(QString, rowClip);
    QFETCH(QString, victim);
    // root is the folder holding the data folder.
    const QString root = QFileInfo(m_env->programDir).absolutePath();
    const auto real = [&](QString text) {
        return text.replace("<data>", m_env->programDir).replace("<root>", root);
    };
    QVERIFY(QDir().mkpath(QFileInfo(real(victim)).absolutePath()));
    // Five clips' worth of 'v' bytes, so any removal or overwrite shows in the final comparison.
    QVERIFY(writeFile(real(victim), 5 * Clip, 'v'));
    if (QTest::currentDataTag() == QByteArray("a link in the folder to a file outside"))
        QVERIFY(QFile::link(real(victim), real(rowClip)));
    // The oldest row of all, and not starred: the first to go if it could.
    writeOlderRow(real(rowClip), Morning - 3'600'000);
    // Relative paths were taken from where the program was started.
    const QString started = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_env->programDir));
    // The scope guard puts the working folder back even when a QVERIFY returns early.
    const auto back = qScopeGuard([&] { QDir::setCurrent(started); });
    {
        JournalWriter writer(m_journal, m_env->time);
        // Four clips of Clip bytes each against a budget of two clips. Only clips 3 and 4 fit, so
        // clips 1 and 2 go and the row's outside file is left as it is.
        for (int i = 1; i <= 4; ++i)
            hearClip(writer, i, 2 * Clip);
        writer.flush();
    }
    QCOMPARE(contents(real(victim)), QByteArray(5 * Clip, 'v'));
    QCOMPARE(clipsLeft(), (QStringList{clipName(3), clipName(4)}));
}

void TestClipStore::aFolderNeitherTakesNorFreesRoom()
{
    // A folder named as a clip, the newest, its row saying it takes much.
    const QString folder = heard(clipName(10));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + QStringLiteral("/inside.flac"), Clip));
    {
        JournalDatabase db(m_journal, QStringLiteral("seed"));
        QVERIFY(db.openForWriting().ok());
        // The row claims 5 × Clip bytes for the folder. Counting them would make the writer remove
        // far more than it should.
        QVERIFY(db.addHeard({0, Morning + 600'000, 500, 0, QStringLiteral("p1"), 0.9, folder,
                             5 * Clip, false}) != 0);
    }
    {
        JournalWriter writer(m_journal, m_env->time);
        for (int i = 1; i <= 3; ++i)
            hearClip(writer, i, 3 * Clip - 1);
        writer.flush();
    }
    // Only the oldest clip went: the folder freed nothing, and is still there.
    QCOMPARE(clipsLeft(), (QStringList{clipName(2), clipName(3), clipName(10)}));
    // The file inside the folder shows the folder was neither emptied nor removed.
    QVERIFY(QFileInfo(folder + QStringLiteral("/inside.flac")).isFile());
}

void TestClipStore::theRoomHoldsWhenTheJournalCannotBeWritten_data()
{
    QTest::addColumn<QString>("journal");
    QTest::newRow("written by a newer Parlavo") << "newer";
    QTest::newRow("read-only") << "read-only";
    QTest::newRow("locked by another program") << "locked";
    QTest::newRow("not a file") << "folder";
}

void TestClipStore::theRoomHoldsWhenTheJournalCannotBeWritten()
{
    QFETCH(QString, journal);
    // A clip kept from an earlier run, starred.
    QVERIFY(writeFile(heard(clipName(0)), Clip));
    if (journal == QLatin1String("folder")) {
        // A folder at the journal's path, so no database can be opened there.
        QVERIFY(QDir().mkpath(m_journal));
    } else {
        writeOlderRow(clipName(0), Morning, true);
        JournalDatabase db(m_journal, QStringLiteral("set"));
        QVERIFY(db.openForWriting().ok());
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("set")));
        if (journal == QLatin1String("newer"))
            QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = 99")));
        // Without a log beside it, as another program may leave it.
        QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode = DELETE")));
    }
    if (journal == QLatin1String("read-only"))
        QVERIFY(QFile::setPermissions(m_journal, QFile::ReadOwner));
    std::optional<QSqlDatabase> other;
    if (journal == QLatin1String("locked")) {
        // A second connection holds the journal through the whole run.
        other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other->setDatabaseName(m_journal);
        QVERIFY(other->open());
        QSqlQuery hold(*other);
        QVERIFY(hold.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
        // An exclusive locking mode plus an open exclusive transaction keep the lock held until
        // the rollback below.
        QVERIFY(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    }
    {
        // The journal's thread, made here, obeys permissions as its owner would.
        std::optional<PermissionsObeyed> obeyed(std::in_place);
        JournalWriter writer(m_journal, m_env->time);
        // Only the writer's construction runs under the permissions object.
        obeyed.reset();
        QSignalSpy trouble(&writer, &JournalWriter::trouble);
        for (int i = 1; i <= 6; ++i)
            hearClip(writer, i, 3 * Clip);
        writer.flush();
        QCoreApplication::processEvents();
        // However many rows fail, the trouble is reported once.
        QCOMPARE(trouble.size(), 1);
        // The budget holds even with no journal to record rows in.
        QVERIFY(writer.clips().bytes() <= 3 * Clip);
    }
    // Starred clip 0 plus the newest two make exactly 3 × Clip, so clips 1 to 4 went.
    QCOMPARE(clipsLeft(), (QStringList{clipName(0), clipName(5), clipName(6)}));
    if (other) {
        QSqlQuery(*other).exec(QStringLiteral("ROLLBACK"));
        other->close();
        // The QSqlDatabase object is released before removeDatabase, so Qt does not warn of a
        // connection still in use.
        other.reset();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }
    // Write permission is restored in every case, so the environment's cleanup can delete the
    // journal.
    QFile::setPermissions(m_journal, QFile::ReadOwner | QFile::WriteOwner);
}

void TestClipStore::whatNoRowNamesIsSweptAtTheStart_data()
{
    // entry is the name placed in the clip folder and kind whether it is a file, a link or a
    // folder. journal says whether the journal holds rows, is absent, or cannot be read.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("journal");
    QTest::addColumn<QString>("rowClip"); // empty: no row names it
    QTest::addColumn<bool>("stays");
    const QString clip = clipName(0);
    // A kill between a clip and its row, or a journal that could not be written.
    QTest::newRow("a clip no row names") << clip << "file"
                                         << "rows"
                                         << "" << false;
    QTest::newRow("a clip, and no journal at all") << clip << "file"
                                                   << "none"
                                                   << "" << false;
    QTest::newRow("a link no row names") << clip << "link"
                                         << "rows"
                                         << "" << false;
    QTest::newRow("a clip a row names") << clip << "file"
                                        << "rows" << clip << true;
    QTest::newRow("a clip an older row names by its whole path") << clip << "file"
                                                                 << "rows"
                                                                 << "<heard>/" + clip << true;
    // The whole path points at another data folder; only the last name matches. Since the clip
    // stays, the name alone decides.
    QTest::newRow("a clip a row names from the data folder's place before a move")
        << clip << "file"
        << "rows"
        << "/home/before/.local/share/avilo/heard/" + clip << true;
    QTest::newRow("a clip, and a journal that cannot be read") << clip << "file"
                                                               << "unreadable"
                                                               << "" << true;
    QTest::newRow("a folder") << clip << "folder"
                              << "rows"
                              << "" << true;
    QTest::newRow("a file that is no clip") << "notes.txt"
                                            << "file"
                                            << "rows"
                                            << "" << true;
}

void TestClipStore::whatNoRowNamesIsSweptAtTheStart()
{
    QFETCH(QString, entry);
    QFETCH(QString, kind);
    QFETCH(QString, journal);
    QFETCH(QString, rowClip);
    QFETCH(bool, stays);
    // The link case points here. Its contents must be unchanged whether or not the link is swept.
    const QString outside = m_env->file(QStringLiteral("outside.flac"));
    QVERIFY(writeFile(outside, Clip));
    if (kind == QLatin1String("file"))
        QVERIFY(writeFile(heard(entry), Clip));
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(outside, heard(entry)));
    else
        QVERIFY(QDir().mkpath(heard(entry)));
    // Another attempt's row, so that the journal has one.
    if (journal == QLatin1String("rows"))
        writeOlderRow(clipName(30), Morning + 1);
    else if (journal == QLatin1String("unreadable"))
        QVERIFY(QDir().mkpath(m_journal));
    if (!rowClip.isEmpty())
        writeOlderRow(QString(rowClip).replace("<heard>", heard()), Morning);
    {
        // Constructing the writer is what sweeps the folder; flush waits for it to finish.
        JournalWriter writer(m_journal, m_env->time);
        writer.flush();
    }
    // isSymLink catches a link that is still there even if exists() follows it to nothing.
    QCOMPARE(QFileInfo(heard(entry)).exists() || QFileInfo(heard(entry)).isSymLink(), stays);
    QCOMPARE(contents(outside), QByteArray(Clip, 'c'));
}

void TestClipStore::roomIsMadeOldestUnstarredFirst()
{
    // Five 100-byte clips, so the store counts 500 bytes.
    for (int i = 0; i < 5; ++i)
        QVERIFY(writeFile(heard(clipName(i)), 100));
    ClipStore store(heard());
    QList<ClipStore::Row> rows;
    for (int i = 0; i < 5; ++i)
        rows.append({clipName(i), i == 0});
    store.learn(rows);
    QCOMPARE(store.bytes(), qint64(500));
    // 500 bytes is already within 500, so nothing is removed.
    QVERIFY(store.makeRoom(500).isEmpty());
    // Oldest unstarred first: removing 1, 2 and 3 leaves 400, 300, then 200 bytes, and 200 ≤ 250
    // stops it. The removed names come back in that order.
    QCOMPARE(store.makeRoom(250), (QStringList{clipName(1), clipName(2), clipName(3)}));
    QCOMPARE(clipsLeft(), (QStringList{clipName(0), clipName(4)}));
    // The starred clip stays even where it alone takes more.
    QCOMPARE(store.makeRoom(50), QStringList{clipName(4)});
    QCOMPARE(clipsLeft(), QStringList{clipName(0)});
}

QTEST_GUILESS_MAIN(TestClipStore)
void TestClipStore::aDamagedJournalsClipsStayWithItsCopy()
{
    // Clip 0 is starred and clip 1 is not; both have rows.
    QVERIFY(writeFile(heard(clipName(0)), Clip));
    QVERIFY(writeFile(heard(clipName(1)), Clip));
    writeOlderRow(clipName(0), Morning, true);
    writeOlderRow(clipName(1), Morning + 60'000);
    for (const QString& part : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(m_journal + part);
    // 8192 bytes of 'x' are not a database, so the writer's next start finds the journal damaged.
    QVERIFY(writeFile(m_journal, 8192, 'x'));
    // The start that replaces the damaged journal, and the one after it.
    for (int start = 0; start < 2; ++start) {
        JournalWriter writer(m_journal, m_env->time);
        hearClip(writer, 10 + start, 100 * Clip);
        writer.flush();
    }
    const QStringList copies = QDir(m_env->programDir)
                                   .entryList({QStringLiteral("journal.db.bad-*-heard")},
                                              QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(copies.size(), 1);
    const QString kept = m_env->programDir + QLatin1Char('/') + copies.first();
    // Masking out the User bits leaves owner read, write and execute only: no group or other bits.
    QCOMPARE(QFileInfo(kept).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (int minutes : {0, 1})
        QCOMPARE(contents(kept + QLatin1Char('/') + clipName(minutes)), QByteArray(Clip, 'c'));
    // The clip folder now holds only the two clips heard after the damage.
    QCOMPARE(clipsLeft(), (QStringList{clipName(10), clipName(11)}));
}

#include "TestClipStore.moc"
