// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalEntry.h"

#include <QList>

class JournalSql;

// The lessons that could not be given.
class JournalMissedTable {
public:
    explicit JournalMissedTable(JournalSql& sql) : m_sql(sql) {}

    bool add(const Journal::MissedLesson& missed);
    // Those that began during [fromMs, toMs), earliest first.
    QList<Journal::MissedLesson> read(qint64 fromMs, qint64 toMs);

private:
    JournalSql& m_sql;
};
