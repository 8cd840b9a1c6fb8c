// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipStore.h"
#include "JournalClipRows.h"
#include "JournalEntry.h"
#include "JournalHeardTable.h"
#include "JournalMissedTable.h"
#include "JournalOutcome.h"
#include "JournalSchema.h"
#include "JournalSql.h"
#include "JournalStretchTable.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The journal's SQLite file, through one Qt SQL connection. A connection
// belongs to the thread that opened it: the writer opens one on its own
// thread, each reader its own.
//
// The file is kept in write-ahead mode and every change is its own
// transaction, so a process killed at any moment leaves every change made
// before it. It is made for its owner alone, and SQLite gives its
// write-ahead log and index the file's own permissions.
//
// The tables' statements are their own classes; this one opens and closes
// the connection and hands each call to its table.
class JournalDatabase {
public:
    static constexpr int SchemaVersion = JournalSchema::Version;

    using Problem = JournalProblem;
    using Outcome = JournalOutcome;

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
    qint64 beginStretch(const Journal::Stretch& stretch) { return m_stretches.begin(stretch); }
    bool markStretch(qint64 id, qint64 markMs) { return m_stretches.mark(id, markMs); }
    bool endStretch(qint64 id, qint64 endMs, Journal::Ending ending)
    {
        return m_stretches.end(id, endMs, ending);
    }
    bool addMissed(const Journal::MissedLesson& missed) { return m_missed.add(missed); }
    // Removes stretches that ended and missed lessons that began before the
    // instant; the number removed, or -1.
    int forgetBefore(qint64 ms);

    // Stretches that sounded during [fromMs, toMs), earliest first. An open
    // stretch ends at its last mark.
    QList<Journal::Stretch> stretches(qint64 fromMs, qint64 toMs)
    {
        return m_stretches.read(fromMs, toMs);
    }
    QList<Journal::MissedLesson> missedLessons(qint64 fromMs, qint64 toMs)
    {
        return m_missed.read(fromMs, toMs);
    }

    // The new attempt's id, or 0.
    qint64 addHeard(const Journal::HeardAttempt& heard) { return m_heard.add(heard); }
    QList<Journal::HeardAttempt> heardAttempts(qint64 fromMs, qint64 toMs)
    {
        return m_heard.read(fromMs, toMs);
    }
    bool setStarred(qint64 id, bool starred) { return m_heard.setStarred(id, starred); }
    bool removeHeard(qint64 id) { return m_heard.remove(id); }
    // The attempts whose clips, in the clip folder, have these names.
    bool removeHeardClips(const QStringList& names) { return m_clipRows.remove(names); }
    // The clip of an attempt as it is kept, or empty.
    QString heardClip(qint64 id) { return m_heard.clip(id); }
    // Every attempt's clip as it is kept; none when the file's attempts
    // cannot be read or were written by a newer version.
    std::optional<QList<ClipStore::Row>> clipRows() { return m_clipRows.read(); }

    // What went wrong with the last call that failed.
    const Outcome& lastProblem() const { return m_last; }

    // "<path>.bad-<yyyyMMdd-HHmmss>" for a damaged file found at `when`.
    static QString badCopyPath(const QString& path, const QDateTime& when);

private:
    Outcome open(bool forWriting);
    Outcome prepareForWriting();
    void close();

    QString m_path;
    QString m_clipFolder;
    QString m_connection;
    bool m_open = false;
    Outcome m_last;
    JournalSql m_sql;
    JournalStretchTable m_stretches;
    JournalMissedTable m_missed;
    JournalHeardTable m_heard;
    JournalClipRows m_clipRows;
};
