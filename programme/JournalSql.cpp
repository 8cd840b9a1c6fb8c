// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalSql.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// Holds only the connection's name and a reference to the owner's outcome, which `failed`
// overwrites with each new problem.
JournalSql::JournalSql(QString connection, JournalOutcome& last)
    : m_connection(std::move(connection)), m_last(last)
{
}

QString JournalSql::text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

QSqlDatabase JournalSql::database() const
{
    // Passing false returns the named connection as it stands, without trying to open it.
    return QSqlDatabase::database(m_connection, false);
}

bool JournalSql::failed(const QSqlError& error)
{
    m_last = JournalOutcome::of(error);
    return false;
}

QSqlQuery JournalSql::newQuery() const
{
    QSqlQuery query(database());
    // Forward only: results are read once, in order, so earlier rows need not be cached.
    query.setForwardOnly(true);
    return query;
}

bool JournalSql::run(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (!query.prepare(sql))
        return failed(query.lastError());
    for (const QVariant& value : values)
        query.addBindValue(value);
    // Either exec succeeds, or `failed` keeps its error and the whole expression yields false.
    return query.exec() || failed(query.lastError());
}

qint64 JournalSql::insert(const QString& sql, const QVariantList& values)
{
    QSqlQuery query = newQuery();
    // The id is read only after a successful run; a failed prepare or exec gives 0.
    return run(query, sql, values) ? query.lastInsertId().toLongLong() : 0;
}

bool JournalSql::change(const QString& sql, const QVariantList& values)
{
    QSqlQuery query = newQuery();
    return run(query, sql, values);
}
