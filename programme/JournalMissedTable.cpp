// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalMissedTable.h"

#include "JournalSql.h"

#include <QSqlQuery>
#include <QVariant>

bool JournalMissedTable::add(const Journal::MissedLesson& m)
{
    // This is true only when the insert gives a nonzero id. The reason is stored as its text code
    // from Journal::code.
    return m_sql.insert(
               QStringLiteral("INSERT INTO missed_lesson (start_ms, end_ms, utc_offset, phrase,"
                              " slot, why) VALUES (?, ?, ?, ?, ?, ?)"),
               {m.startMs, m.endMs, m.utcOffsetSecs, JournalSql::text(m.phrase), m.slot,
                Journal::code(m.why)}) != 0;
}

QList<Journal::MissedLesson> JournalMissedTable::read(qint64 fromMs, qint64 toMs)
{
    QList<Journal::MissedLesson> result;
    QSqlQuery query = m_sql.newQuery();
    // A query that fails gives an empty list, the same as a range with no missed lessons.
    if (!m_sql.run(query,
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
        // A code that missedFromCode does not know reads back as NotRunning, so the row is still
        // listed rather than dropped.
        m.why = Journal::missedFromCode(query.value(6).toString())
                    .value_or(Journal::MissedWhy::NotRunning);
        result.append(m);
    }
    return result;
}
