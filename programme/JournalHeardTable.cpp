// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalHeardTable.h"

#include "ClipStore.h"
#include "JournalSql.h"

#include <QSqlQuery>
#include <QVariant>

// The phrase and the clip go through JournalSql::text before they are bound; the clip is stored in
// the form ClipStore::rowValue gives for m_clipFolder, and starred is stored as 1 or 0.
qint64 JournalHeardTable::add(const Journal::HeardAttempt& h)
{
    return m_sql.insert(QStringLiteral("INSERT INTO heard (start_ms, length_ms, utc_offset, phrase,"
                                       " score, clip, clip_bytes, starred)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {h.startMs, h.lengthMs, h.utcOffsetSecs, JournalSql::text(h.phrase),
                         h.score, JournalSql::text(ClipStore::rowValue(m_clipFolder, h.clip)),
                         h.clipBytes, h.starred ? 1 : 0});
}

QList<Journal::HeardAttempt> JournalHeardTable::read(qint64 fromMs, qint64 toMs)
{
    QSqlQuery query = m_sql.newQuery();
    // A query that fails gives an empty list, just as a range with no attempts does. Ordering by
    // id after start_ms keeps attempts that began in the same millisecond in the order they were
    // added.
    if (!m_sql.run(query,
                   QStringLiteral("SELECT id, start_ms, length_ms, utc_offset, phrase, score,"
                                  " clip, clip_bytes, starred"
                                  " FROM heard WHERE start_ms >= ? AND start_ms < ?"
                                  " ORDER BY start_ms, id"),
                   {fromMs, toMs}))
        return {};
    QList<Journal::HeardAttempt> result;
    while (query.next()) {
        Journal::HeardAttempt h;
        h.id = query.value(0).toLongLong();
        h.startMs = query.value(1).toLongLong();
        h.lengthMs = query.value(2).toLongLong();
        h.utcOffsetSecs = query.value(3).toInt();
        h.phrase = query.value(4).toString();
        h.score = query.value(5).toDouble();
        // Column 6 holds the clip as it was kept; ClipStore::pathOf turns that back into a whole
        // path using the clip folder.
        h.clip = ClipStore::pathOf(m_clipFolder, query.value(6).toString());
        h.clipBytes = query.value(7).toLongLong();
        // Starred is kept as the integer 0 or 1, so toBool gives false or true.
        h.starred = query.value(8).toBool();
        result.append(h);
    }
    return result;
}

bool JournalHeardTable::setStarred(qint64 id, bool starred)
{
    return m_sql.change(QStringLiteral("UPDATE heard SET starred = ? WHERE id = ?"),
                        {starred ? 1 : 0, id});
}

bool JournalHeardTable::remove(qint64 id)
{
    return m_sql.change(QStringLiteral("DELETE FROM heard WHERE id = ?"), {id});
}

// Unlike read, this gives the column as it is kept, without passing it through pathOf. It is empty
// when the query fails or no row has that id.
QString JournalHeardTable::clip(qint64 id)
{
    QSqlQuery query = m_sql.newQuery();
    if (!m_sql.run(query, QStringLiteral("SELECT clip FROM heard WHERE id = ?"), {id}) ||
        !query.next())
        return {};
    return query.value(0).toString();
}
