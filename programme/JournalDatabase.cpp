// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalDatabase.h"

#include "JournalRecovery.h"
#include "PrivateFiles.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// m_clipFolder is worked out from m_path, so m_path must be declared before it; the heard and clip
// rows keep a reference to m_clipFolder.
JournalDatabase::JournalDatabase(QString path, QString connectionName)
    : m_path(std::move(path)), m_clipFolder(ClipStore::folderIn(QFileInfo(m_path).absolutePath())),
      m_connection(std::move(connectionName)), m_sql(m_connection, m_last), m_stretches(m_sql),
      m_missed(m_sql), m_heard(m_sql, m_clipFolder), m_clipRows(m_sql, m_clipFolder)
{
}

JournalDatabase::~JournalDatabase()
{
    close();
}

QString JournalDatabase::badCopyPath(const QString& path, const QDateTime& when)
{
    return JournalRecovery::badCopyPath(path, when);
}

void JournalDatabase::close()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        // The handle lives in its own scope so it is gone before removeDatabase, which would
        // otherwise find the connection still in use.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_open = false;
}

JournalDatabase::Outcome JournalDatabase::open(bool forWriting)
{
    // Any earlier connection of this name is removed first, so addDatabase always makes a fresh
    // one.
    close();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // The writer may wait for a reader a while on its own thread; a reader
    // waits only briefly, as its window waits for what it reads.
    db.setConnectOptions(forWriting
                             ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000")
                             : QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=100"));
    if (!db.open())
        return Outcome::of(db.lastError());
    m_open = true;
    return {};
}

JournalDatabase::Outcome JournalDatabase::openForReading()
{
    // Reading never makes a journal: an absent file is reported as CannotOpen with "no journal
    // yet".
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
    // A damaged journal from opening or preparing is closed, moved aside, and a new file is opened
    // and prepared; when that works the outcome is still Corrupt and carries where the damaged
    // copy went, and when it fails the connection is closed.
    if (m_last.problem == Problem::Corrupt) {
        QString kept;
        close();
        if (!JournalRecovery::moveAside(m_path, &kept)) {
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
    return JournalRecovery::prepareForWriting(db);
}

int JournalDatabase::forgetBefore(qint64 ms)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // Closed stretches that ended before `ms` and missed lessons begun before it go together or
    // not at all; open stretches, with no end, always stay.
    if (!db.transaction()) {
        m_sql.failed(db.lastError());
        return -1;
    }
    QSqlQuery stretches = m_sql.newQuery();
    QSqlQuery missed = m_sql.newQuery();
    const bool removed =
        m_sql.run(stretches,
                  QStringLiteral("DELETE FROM stretch WHERE end_ms IS NOT NULL AND end_ms < ?"),
                  {ms}) &&
        m_sql.run(missed, QStringLiteral("DELETE FROM missed_lesson WHERE start_ms < ?"), {ms});
    if (!removed || !db.commit()) {
        // A failed commit's error is passed to failed here; a failed delete is left as run gave
        // it, and either way everything is rolled back.
        if (removed)
            m_sql.failed(db.lastError());
        db.rollback();
        return -1;
    }
    // The rows removed from both tables together, or -1 on any failure.
    return stretches.numRowsAffected() + missed.numRowsAffected();
}
