// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalSchema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// Each entry brings a journal of the version before it to its own version.
// Only ever append: a file in the field may be at any of them.
const QList<QStringList>& migrations()
{
    // Step v is the list at index v, and it brings a file at version v to v + 1. The first entry
    // therefore turns a file at version 0 into version 1, and the list holds one entry for each
    // version up to Version.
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
    // The list is built once, on first use, and the same list is shared by every later call.
    return steps;
}

} // namespace

JournalOutcome JournalSchema::migrate(QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return JournalOutcome::of(query.lastError());
    // A new file reports 0, so every step runs on it.
    const int version = query.value(0).toInt();
    query.finish();
    // A file of a newer version is refused before anything is written, so it is left as it was.
    if (version > Version)
        return {JournalProblem::Newer, QStringLiteral("it was written by a newer Parlavo"), {}};
    // Each step commits its tables together with its user_version. A failure part way leaves the
    // file at the last whole version, and the next run carries on from there: a file at version 1
    // runs only step 1 and ends at 2.
    for (int v = version; v < Version; ++v) {
        if (!db.transaction())
            return JournalOutcome::of(db.lastError());
        for (const QString& statement : migrations()[v]) {
            if (!query.exec(statement)) {
                const JournalOutcome outcome = JournalOutcome::of(query.lastError());
                // Rolling back undoes this step's statements, so the file keeps the version it had
                // before the step.
                db.rollback();
                return outcome;
            }
        }
        if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(v + 1)) || !db.commit()) {
            const JournalOutcome outcome = JournalOutcome::of(query.lastError());
            db.rollback();
            return outcome;
        }
    }
    // An empty outcome has problem None, which ok() takes as success.
    return {};
}
