// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalClipRows.h"

#include "JournalSchema.h"
#include "JournalSql.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

bool JournalClipRows::remove(const QStringList& names)
{
    QSqlDatabase db = m_sql.database();
    if (!db.transaction())
        return m_sql.failed(db.lastError());
    for (const QString& name : names) {
        // Rows of older versions name the clip by its whole path.
        if (!m_sql.change(QStringLiteral("DELETE FROM heard WHERE clip = ? OR clip = ?"),
                          {name, ClipStore::pathOf(m_clipFolder, name)})) {
            db.rollback();
            return false;
        }
    }
    return db.commit() || m_sql.failed(db.lastError());
}

std::optional<QList<ClipStore::Row>> JournalClipRows::read()
{
    QSqlQuery query = m_sql.newQuery();
    if (!m_sql.run(query, QStringLiteral("PRAGMA user_version"), {}) || !query.next())
        return std::nullopt;
    const int version = query.value(0).toInt();
    // What a newer version keeps of its clips this one cannot tell.
    if (version > JournalSchema::Version)
        return std::nullopt;
    QList<ClipStore::Row> rows;
    if (version < 2) // no attempts were heard before
        return rows;
    if (!m_sql.run(query, QStringLiteral("SELECT clip, starred FROM heard"), {}))
        return std::nullopt;
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toBool()});
    return rows;
}
