// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalStretchTable.h"

#include "JournalSql.h"

#include <QSqlQuery>
#include <QVariant>

qint64 JournalStretchTable::begin(const Journal::Stretch& s)
{
    // The mark starts equal to the start, so a stretch that is never marked or ended still reads
    // back with an end (zero length) instead of none.
    return m_sql.insert(
        QStringLiteral("INSERT INTO stretch (start_ms, mark_ms, utc_offset, phrase, file,"
                       " slot, source, pause_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {s.startMs, s.startMs, s.utcOffsetSecs, JournalSql::text(s.phrase),
         JournalSql::text(s.file), s.slot, Journal::code(s.source), s.pauseMs});
}

bool JournalStretchTable::mark(qint64 id, qint64 markMs)
{
    // The guard on end_ms keeps a late mark from moving an ended stretch. The result is true even
    // when no open stretch has this id, since an UPDATE that matches no row still runs.
    return m_sql.change(
        QStringLiteral("UPDATE stretch SET mark_ms = ? WHERE id = ? AND end_ms IS NULL"),
        {markMs, id});
}

bool JournalStretchTable::end(qint64 id, qint64 endMs, Journal::Ending ending)
{
    // mark_ms is set to the end as well, so coalesce(end_ms, mark_ms) and end_ms agree; a second
    // end on the same id changes nothing.
    return m_sql.change(QStringLiteral("UPDATE stretch SET end_ms = ?, mark_ms = ?, ending = ?"
                                       " WHERE id = ? AND end_ms IS NULL"),
                        {endMs, endMs, Journal::code(ending), id});
}

QList<Journal::Stretch> JournalStretchTable::read(qint64 fromMs, qint64 toMs)
{
    QList<Journal::Stretch> result;
    QSqlQuery query = m_sql.newQuery();
    // Overlap test with the last mark standing in for an open end: with fromMs 1000 and toMs 2000,
    // a stretch from 500 to 1000 is kept, one starting at 2000 is not. A failed run returns the
    // empty list, and its problem stays in the outcome.
    if (!m_sql.run(
            query,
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
        // end_ms IS NULL is true while the stretch is open; endMs then holds its last mark.
        s.open = query.value(3).toBool();
        s.utcOffsetSecs = query.value(4).toInt();
        s.phrase = query.value(5).toString();
        s.file = query.value(6).toString();
        s.slot = query.value(7).toInt();
        // A source code that is not recognised reads as Hand, so the row is still shown.
        s.source =
            Journal::sourceFromCode(query.value(8).toString()).value_or(Journal::Source::Hand);
        s.ending = Journal::endingFromCode(query.value(9).toString());
        s.pauseMs = query.value(10).toInt();
        result.append(s);
    }
    return result;
}
