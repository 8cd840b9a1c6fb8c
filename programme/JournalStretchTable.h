// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalEntry.h"

#include <QList>

class JournalSql;

// The stretches of sound: begun, marked each minute while they sound, ended;
// and read back by span.
class JournalStretchTable {
public:
    explicit JournalStretchTable(JournalSql& sql) : m_sql(sql) {}

    // The new stretch's id, or 0 when it could not be written.
    qint64 begin(const Journal::Stretch& stretch);
    bool mark(qint64 id, qint64 markMs);
    bool end(qint64 id, qint64 endMs, Journal::Ending ending);
    // Stretches that sounded during [fromMs, toMs), earliest first. An open
    // stretch ends at its last mark.
    QList<Journal::Stretch> read(qint64 fromMs, qint64 toMs);

private:
    JournalSql& m_sql;
};
