// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipStore.h"

#include <QList>
#include <QStringList>
#include <optional>

class JournalSql;

// The heard attempts as the clip store sees them: which clips they name,
// and the attempts whose clips went to make room.
class JournalClipRows {
public:
    JournalClipRows(JournalSql& sql, const QString& clipFolder)
        : m_sql(sql), m_clipFolder(clipFolder)
    {
    }

    // Every attempt's clip as it is kept; none when the file's attempts
    // cannot be read or were written by a newer version.
    std::optional<QList<ClipStore::Row>> read();
    // Removes the attempts whose clips, in the clip folder, have these names.
    bool remove(const QStringList& names);

private:
    JournalSql& m_sql;
    const QString& m_clipFolder;
};
