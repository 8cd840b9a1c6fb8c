// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalOutcome.h"

#include <QString>
#include <QVariantList>

class QSqlDatabase;
class QSqlQuery;

// The statements of one connection to the journal: each prepared, bound and
// run, and what went wrong with the last that failed kept for its owner.
class JournalSql {
public:
    JournalSql(QString connection, JournalOutcome& last);

    QSqlDatabase database() const;
    QSqlQuery newQuery() const;
    // Prepares `sql`, binds `values` in order and runs it; false, with the
    // problem kept, when it failed.
    bool run(QSqlQuery& query, const QString& sql, const QVariantList& values);
    // The new row's id, or 0.
    qint64 insert(const QString& sql, const QVariantList& values);
    bool change(const QString& sql, const QVariantList& values);
    // Keeps the problem; false.
    bool failed(const QSqlError& error);

    // A null text binds as SQL's NULL; a slot without a name or file is kept
    // with an empty one.
    static QString text(const QString& value);

private:
    QString m_connection;
    JournalOutcome& m_last;
};
