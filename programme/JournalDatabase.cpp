// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalDatabase.h"

#include "PrivateFiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Each entry brings a journal of the version before it to its own version.
// Only ever append: a file in the field may be at any of them.
const QList<QStringList>& migrations()
{
    static const QList<QStringList> steps{
        // 1: stretches and missed lessons.
        {QStringLiteral("CREATE TABLE stretch ("
                        " id INTEGER PRIMARY KEY,"
                        " start_ms INTEGER NOT NULL,"
                        " end_ms INTEGER,"
                        " mark_ms INTEGER NOT NULL,"
                        " utc_offset INTEGER NOT NULL,"
                        " phrase TEXT NOT NULL,"
                        " file TEXT NOT NULL,"
                        " slot INTEGER NOT NULL,"
                        " source TEXT NOT NULL,"
                        " ending TEXT,"
                        " pause_ms INTEGER NOT NULL)"),
         // Spans are looked up by where stretches end, open ones by their mark.
         QStringLiteral("CREATE INDEX stretch_by_end ON stretch (coalesce(end_ms, mark_ms))"),
         QStringLiteral("CREATE TABLE missed_lesson ("
                        " id INTEGER PRIMARY KEY,"
                        " start_ms INTEGER NOT NULL,"
                        " end_ms INTEGER NOT NULL,"
                        " utc_offset INTEGER NOT NULL,"
                        " phrase TEXT NOT NULL,"
                        " slot INTEGER NOT NULL,"
                        " why TEXT NOT NULL)"),
         QStringLiteral("CREATE INDEX missed_by_start ON missed_lesson (start_ms)")},
        // 2: what the bird was heard to say.
        {QStringLiteral("CREATE TABLE heard ("
                        " id INTEGER PRIMARY KEY,"
                        " start_ms INTEGER NOT NULL,"
                        " length_ms INTEGER NOT NULL,"
                        " utc_offset INTEGER NOT NULL,"
                        " phrase TEXT NOT NULL,"
                        " score REAL NOT NULL,"
                        " clip TEXT NOT NULL,"
                        " clip_bytes INTEGER NOT NULL,"
                        " starred INTEGER NOT NULL DEFAULT 0)"),
         QStringLiteral("CREATE INDEX heard_by_start ON heard (start_ms)")},
    };
    return steps;
}

// SQLite's primary result codes, as the driver reports them.
enum SqliteCode {
    Busy = 5,
    Locked = 6,
    ReadOnly = 8,
    IoError = 10,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    NotADatabase = 26,
};

// A null text binds as SQL's NULL; a slot without a name or file is kept
// with an empty one.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

JournalDatabase::JournalDatabase(QString path, QString connectionName)
    : m_path(std::move(path)), m_clipFolder(ClipStore::folderIn(QFileInfo(m_path).absolutePath())),
      m_connection(std::move(connectionName))
{
}

JournalDatabase::~JournalDatabase()
{
    close();
}

QString JournalDatabase::badCopyPath(const QString& path, const QDateTime& when)
{
    return path + QStringLiteral(".bad-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

JournalDatabase::Outcome JournalDatabase::outcomeOf(const QSqlError& error)
{
    Outcome outcome;
    outcome.detail = error.text();
    switch (error.nativeErrorCode().toInt()) {
    case Busy:
    case Locked:
        outcome.problem = Problem::Locked;
        break;
    case ReadOnly:
        outcome.problem = Problem::ReadOnly;
        break;
    case Full:
        outcome.problem = Problem::Full;
        break;
    case Corrupt:
    case NotADatabase:
        outcome.problem = Problem::Corrupt;
        break;
    case CantOpen:
        outcome.problem = Problem::CannotOpen;
        break;
    default:
        outcome.problem = Problem::Failed;
        break;
    }
    return outcome;
}

bool JournalDatabase::failed(const QSqlError& error)
{
    m_last = outcomeOf(error);
    return false;
}

void JournalDatabase::close()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_open = false;
}

JournalDatabase::Outcome JournalDatabase::open(bool forWriting)
{
    close();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // The writer may wait for a reader a while on its own thread; a reader
    // is on the window's and must not.
    db.setConnectOptions(forWriting
                             ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000")
                             : QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=100"));
    if (!db.open())
        return outcomeOf(db.lastError());
    m_open = true;
    return {};
}

JournalDatabase::Outcome JournalDatabase::openForReading()
{
    if (!QFileInfo(m_path).isFile()) {
        m_last = {Problem::CannotOpen, QStringLiteral("no journal yet"), {}};
        return m_last;
    }
    m_last = open(false);
    if (!m_last.ok())
        close();
    return m_last;
}

JournalDatabase::Outcome JournalDatabase::openForWriting()
{
    const QFileInfo info(m_path);
    if (info.exists() && !info.isFile()) {
        // Not something to move aside or write into.
        m_last = {Problem::CannotOpen, QStringLiteral("%1 is not a file").arg(m_path), {}};
        return m_last;
    }
    // SQLite would make it with the umask's permissions; the log and index
    // it makes beside it take the file's.
    PrivateFiles::makeFolder(info.absolutePath());
    PrivateFiles::makeFile(m_path);
    m_last = open(true);
    if (m_last.ok())
        m_last = prepareForWriting();
    if (m_last.problem == Problem::Corrupt) {
        QString kept;
        close();
        if (!moveAside(&kept)) {
            m_last = {Problem::CannotOpen,
                      QStringLiteral("the damaged journal could not be moved aside"),
                      {}};
            return m_last;
        }
        PrivateFiles::makeFile(m_path);
        m_last = open(true);
        if (m_last.ok())
            m_last = prepareForWriting();
        if (m_last.ok())
            m_last = {Problem::Corrupt, {}, kept};
        else
            close();
        return m_last;
    }
    if (!m_last.ok())
        close();
    return m_last;
}

JournalDatabase::Outcome JournalDatabase::prepareForWriting()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return outcomeOf(query.lastError());
    // In write-ahead mode this survives any crash of the program; only a
    // power cut may take the last transactions.
    if (!query.exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
        return outcomeOf(query.lastError());
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next())
        return outcomeOf(query.lastError());
    if (query.value(0).toString() != QLatin1String("ok"))
        return {Problem::Corrupt, query.value(0).toString(), {}};
    query.finish();
    Outcome migrated = migrate();
    if (!migrated.ok())
        return migrated;
    // Stretches a crash or kill left open end at their last minute mark.
    if (!query.exec(QStringLiteral("UPDATE stretch SET end_ms = mark_ms, ending = '%1'"
                                   " WHERE end_ms IS NULL")
                        .arg(Journal::code(Journal::Ending::CrashRecovered))))
        return outcomeOf(query.lastError());
    return {};
}

JournalDatabase::Outcome JournalDatabase::migrate()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return outcomeOf(query.lastError());
    const int version = query.value(0).toInt();
    query.finish();
    if (version > SchemaVersion)
        return {Problem::Newer, QStringLiteral("it was written by a newer Parlavo"), {}};
    for (int v = version; v < SchemaVersion; ++v) {
        if (!db.transaction())
            return outcomeOf(db.lastError());
        for (const QString& statement : migrations()[v]) {
            if (!query.exec(statement)) {
                const Outcome outcome = outcomeOf(query.lastError());
                db.rollback();
                return outcome;
            }
        }
        if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(v + 1)) || !db.commit()) {
            const Outcome outcome = outcomeOf(query.lastError());
            db.rollback();
            return outcome;
        }
    }
    return {};
}

bool JournalDatabase::moveAside(QString* keptCopy)
{
    const QString bad = badCopyPath(m_path, QDateTime::currentDateTime());
    if (QFileInfo::exists(bad) || !QFile::rename(m_path, bad))
        return false;
    // The write-ahead log and its index belong to the damaged file.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(m_path + suffix))
            QFile::rename(m_path + suffix, bad + suffix);
    }
    *keptCopy = bad;
    return true;
}

QSqlQuery JournalDatabase::newQuery() const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    return query;
}

bool JournalDatabase::run(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (!query.prepare(sql))
        return failed(query.lastError());
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec() || failed(query.lastError());
}

qint64 JournalDatabase::insert(const QString& sql, const QVariantList& values)
{
    QSqlQuery query = newQuery();
    return run(query, sql, values) ? query.lastInsertId().toLongLong() : 0;
}

bool JournalDatabase::change(const QString& sql, const QVariantList& values)
{
    QSqlQuery query = newQuery();
    return run(query, sql, values);
}

qint64 JournalDatabase::beginStretch(const Journal::Stretch& s)
{
    return insert(QStringLiteral("INSERT INTO stretch (start_ms, mark_ms, utc_offset, phrase, file,"
                                 " slot, source, pause_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {s.startMs, s.startMs, s.utcOffsetSecs, text(s.phrase), text(s.file), s.slot,
                   Journal::code(s.source), s.pauseMs});
}

bool JournalDatabase::markStretch(qint64 id, qint64 markMs)
{
    return change(QStringLiteral("UPDATE stretch SET mark_ms = ? WHERE id = ? AND end_ms IS NULL"),
                  {markMs, id});
}

bool JournalDatabase::endStretch(qint64 id, qint64 endMs, Journal::Ending ending)
{
    return change(QStringLiteral("UPDATE stretch SET end_ms = ?, mark_ms = ?, ending = ?"
                                 " WHERE id = ? AND end_ms IS NULL"),
                  {endMs, endMs, Journal::code(ending), id});
}

bool JournalDatabase::addMissed(const Journal::MissedLesson& m)
{
    return insert(QStringLiteral("INSERT INTO missed_lesson (start_ms, end_ms, utc_offset, phrase,"
                                 " slot, why) VALUES (?, ?, ?, ?, ?, ?)"),
                  {m.startMs, m.endMs, m.utcOffsetSecs, text(m.phrase), m.slot,
                   Journal::code(m.why)}) != 0;
}

int JournalDatabase::forgetBefore(qint64 ms)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        failed(db.lastError());
        return -1;
    }
    QSqlQuery stretches = newQuery();
    QSqlQuery missed = newQuery();
    const bool removed =
        run(stretches,
            QStringLiteral("DELETE FROM stretch WHERE end_ms IS NOT NULL AND end_ms < ?"), {ms}) &&
        run(missed, QStringLiteral("DELETE FROM missed_lesson WHERE start_ms < ?"), {ms});
    if (!removed || !db.commit()) {
        if (removed)
            failed(db.lastError());
        db.rollback();
        return -1;
    }
    return stretches.numRowsAffected() + missed.numRowsAffected();
}

QList<Journal::Stretch> JournalDatabase::stretches(qint64 fromMs, qint64 toMs)
{
    QList<Journal::Stretch> result;
    QSqlQuery query = newQuery();
    if (!run(query,
             QStringLiteral("SELECT id, start_ms, coalesce(end_ms, mark_ms), end_ms IS NULL,"
                            " utc_offset, phrase, file, slot, source, ending, pause_ms"
                            " FROM stretch WHERE coalesce(end_ms, mark_ms) >= ? AND start_ms < ?"
                            " ORDER BY start_ms, id"),
             {fromMs, toMs}))
        return result;
    while (query.next()) {
        Journal::Stretch s;
        s.id = query.value(0).toLongLong();
        s.startMs = query.value(1).toLongLong();
        s.endMs = query.value(2).toLongLong();
        s.open = query.value(3).toBool();
        s.utcOffsetSecs = query.value(4).toInt();
        s.phrase = query.value(5).toString();
        s.file = query.value(6).toString();
        s.slot = query.value(7).toInt();
        s.source =
            Journal::sourceFromCode(query.value(8).toString()).value_or(Journal::Source::Hand);
        s.ending = Journal::endingFromCode(query.value(9).toString());
        s.pauseMs = query.value(10).toInt();
        result.append(s);
    }
    return result;
}

QList<Journal::MissedLesson> JournalDatabase::missedLessons(qint64 fromMs, qint64 toMs)
{
    QList<Journal::MissedLesson> result;
    QSqlQuery query = newQuery();
    if (!run(query,
             QStringLiteral("SELECT id, start_ms, end_ms, utc_offset, phrase, slot, why"
                            " FROM missed_lesson WHERE start_ms >= ? AND start_ms < ?"
                            " ORDER BY start_ms, id"),
             {fromMs, toMs}))
        return result;
    while (query.next()) {
        Journal::MissedLesson m;
        m.id = query.value(0).toLongLong();
        m.startMs = query.value(1).toLongLong();
        m.endMs = query.value(2).toLongLong();
        m.utcOffsetSecs = query.value(3).toInt();
        m.phrase = query.value(4).toString();
        m.slot = query.value(5).toInt();
        m.why = Journal::missedFromCode(query.value(6).toString())
                    .value_or(Journal::MissedWhy::NotRunning);
        result.append(m);
    }
    return result;
}

qint64 JournalDatabase::addHeard(const Journal::HeardAttempt& h)
{
    return insert(QStringLiteral("INSERT INTO heard (start_ms, length_ms, utc_offset, phrase,"
                                 " score, clip, clip_bytes, starred)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {h.startMs, h.lengthMs, h.utcOffsetSecs, text(h.phrase), h.score,
                   text(ClipStore::rowValue(m_clipFolder, h.clip)), h.clipBytes,
                   h.starred ? 1 : 0});
}

namespace {

const QString HeardColumns =
    QStringLiteral("id, start_ms, length_ms, utc_offset, phrase, score, clip, clip_bytes, starred");

QList<Journal::HeardAttempt> heardRows(QSqlQuery& query, const QString& clipFolder)
{
    QList<Journal::HeardAttempt> result;
    while (query.next()) {
        Journal::HeardAttempt h;
        h.id = query.value(0).toLongLong();
        h.startMs = query.value(1).toLongLong();
        h.lengthMs = query.value(2).toLongLong();
        h.utcOffsetSecs = query.value(3).toInt();
        h.phrase = query.value(4).toString();
        h.score = query.value(5).toDouble();
        h.clip = ClipStore::pathOf(clipFolder, query.value(6).toString());
        h.clipBytes = query.value(7).toLongLong();
        h.starred = query.value(8).toBool();
        result.append(h);
    }
    return result;
}

} // namespace

QList<Journal::HeardAttempt> JournalDatabase::heardAttempts(qint64 fromMs, qint64 toMs)
{
    QSqlQuery query = newQuery();
    if (!run(query,
             QStringLiteral("SELECT %1 FROM heard WHERE start_ms >= ? AND start_ms < ?"
                            " ORDER BY start_ms, id")
                 .arg(HeardColumns),
             {fromMs, toMs}))
        return {};
    return heardRows(query, m_clipFolder);
}

bool JournalDatabase::setStarred(qint64 id, bool starred)
{
    return change(QStringLiteral("UPDATE heard SET starred = ? WHERE id = ?"),
                  {starred ? 1 : 0, id});
}

bool JournalDatabase::removeHeard(qint64 id)
{
    return change(QStringLiteral("DELETE FROM heard WHERE id = ?"), {id});
}

bool JournalDatabase::removeHeardClips(const QStringList& names)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        return failed(db.lastError());
    for (const QString& name : names) {
        // Rows of older versions name the clip by its whole path.
        if (!change(QStringLiteral("DELETE FROM heard WHERE clip = ? OR clip = ?"),
                    {name, ClipStore::pathOf(m_clipFolder, name)})) {
            db.rollback();
            return false;
        }
    }
    return db.commit() || failed(db.lastError());
}

QString JournalDatabase::heardClip(qint64 id)
{
    QSqlQuery query = newQuery();
    if (!run(query, QStringLiteral("SELECT clip FROM heard WHERE id = ?"), {id}) || !query.next())
        return {};
    return query.value(0).toString();
}

std::optional<QList<ClipStore::Row>> JournalDatabase::clipRows()
{
    QSqlQuery query = newQuery();
    if (!run(query, QStringLiteral("PRAGMA user_version"), {}) || !query.next())
        return std::nullopt;
    const int version = query.value(0).toInt();
    // What a newer version keeps of its clips this one cannot tell.
    if (version > SchemaVersion)
        return std::nullopt;
    QList<ClipStore::Row> rows;
    if (version < 2) // no attempts were heard before
        return rows;
    if (!run(query, QStringLiteral("SELECT clip, starred FROM heard"), {}))
        return std::nullopt;
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toBool()});
    return rows;
}
