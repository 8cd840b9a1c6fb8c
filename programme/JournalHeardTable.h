// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalEntry.h"

#include <QList>
#include <QString>

class JournalSql;

// What the bird was heard to say. A clip in the clip folder is kept as its
// name; a clip elsewhere, as older versions kept every clip, by its path.
// Attempts read back name their clip by its whole path.
class JournalHeardTable {
public:
    JournalHeardTable(JournalSql& sql, const QString& clipFolder)
        : m_sql(sql), m_clipFolder(clipFolder)
    {
    }

    // The new attempt's id, or 0.
    qint64 add(const Journal::HeardAttempt& heard);
    // Those that began during [fromMs, toMs), earliest first.
    QList<Journal::HeardAttempt> read(qint64 fromMs, qint64 toMs);
    bool setStarred(qint64 id, bool starred);
    bool remove(qint64 id);
    // The clip of an attempt as it is kept, or empty.
    QString clip(qint64 id);

private:
    JournalSql& m_sql;
    const QString& m_clipFolder;
};
