// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipStore.h"
#include "JournalEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

class QSqlError;
class QSqlQuery;

// The journal's SQLite file, through one Qt SQL connection. A connection
// belongs to the thread that opened it: the writer opens one on its own
// thread, each reader its own.
//
// The file is kept in write-ahead mode and every change is its own
// transaction, so a process killed at any moment leaves every change made
// before it. It is made for its owner alone, and SQLite gives its
// write-ahead log and index the file's own permissions.
//
// A heard attempt's clip is kept as its name in the clip folder beside the
// file; a clip elsewhere, as older versions kept every clip, by its path.
// Attempts read back name their clip by its whole path.
class JournalDatabase {
public:
    static constexpr int SchemaVersion = 2;

    enum class Problem { None, CannotOpen, ReadOnly, Full, Locked, Corrupt, Newer, Failed };
    struct Outcome {
        Problem problem = Problem::None;
        QString detail;
        // Set when a damaged file was moved aside and a new journal begun.
        QString keptCopy;
        bool ok() const { return problem == Problem::None; }
    };

    // `connectionName` must be unique in the process.
    JournalDatabase(QString path, QString connectionName);
    ~JournalDatabase();
    JournalDatabase(const JournalDatabase&) = delete;
    JournalDatabase& operator=(const JournalDatabase&) = delete;

    // Opens for writing: creates the file or brings an older one up to date,
    // moves a damaged file aside as "<name>.bad-<time>" and begins a new
    // one, and closes at their last minute mark the stretches that a crash
    // left open.
    Outcome openForWriting();
    // Opens an existing file for queries only; waits at most briefly for a
    // writer.
    Outcome openForReading();
    bool isOpen() const { return m_open; }
    const QString& path() const { return m_path; }

    // The new stretch's id, or 0 when it could not be written.
    qint64 beginStretch(const Journal::Stretch& stretch);
    bool markStretch(qint64 id, qint64 markMs);
    bool endStretch(qint64 id, qint64 endMs, Journal::Ending ending);
    bool addMissed(const Journal::MissedLesson& missed);
    // Removes stretches that ended and missed lessons that began before the
    // instant; the number removed, or -1.
    int forgetBefore(qint64 ms);

    // Stretches that sounded during [fromMs, toMs), earliest first. An open
    // stretch ends at its last mark.
    QList<Journal::Stretch> stretches(qint64 fromMs, qint64 toMs);
    QList<Journal::MissedLesson> missedLessons(qint64 fromMs, qint64 toMs);

    // The new attempt's id, or 0.
    qint64 addHeard(const Journal::HeardAttempt& heard);
    QList<Journal::HeardAttempt> heardAttempts(qint64 fromMs, qint64 toMs);
    bool setStarred(qint64 id, bool starred);
    bool removeHeard(qint64 id);
    // The attempts whose clips, in the clip folder, have these names.
    bool removeHeardClips(const QStringList& names);
    // The clip of an attempt as it is kept, or empty.
    QString heardClip(qint64 id);
    // Every attempt's clip as it is kept; none when the file's attempts
    // cannot be read or were written by a newer version.
    std::optional<QList<ClipStore::Row>> clipRows();

    // What went wrong with the last call that failed.
    const Outcome& lastProblem() const { return m_last; }

    // "<path>.bad-<yyyyMMdd-HHmmss>" for a damaged file found at `when`.
    static QString badCopyPath(const QString& path, const QDateTime& when);

private:
    Outcome open(bool forWriting);
    Outcome prepareForWriting();
    Outcome migrate();
    bool moveAside(QString* keptCopy);
    void close();
    bool failed(const QSqlError& error);
    QSqlQuery newQuery() const;
    // Prepares `sql`, binds `values` in order and runs it; false, with the
    // problem kept, when it failed.
    bool run(QSqlQuery& query, const QString& sql, const QVariantList& values);
    // The new row's id, or 0.
    qint64 insert(const QString& sql, const QVariantList& values);
    bool change(const QString& sql, const QVariantList& values);
    static Outcome outcomeOf(const QSqlError& error);

    QString m_path;
    QString m_clipFolder;
    QString m_connection;
    bool m_open = false;
    Outcome m_last;
};
