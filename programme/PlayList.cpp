// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayList.h"

#include <algorithm>

void PlayList::append(const QString& entry)
{
    m_entries.append(entry);
    emit appended(entry);
}

void PlayList::removeAt(int index)
{
    if (index < 0 || index >= size())
        return;
    m_entries.removeAt(index);
    emit removed(index);
}

void PlayList::removeRows(QList<int> rows)
{
    // Rows go from highest to lowest, so removing one never shifts a row still to go. Duplicates
    // are then dropped so no row is removed twice. For example, {1, 3, 1} becomes {3, 1}.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : std::as_const(rows))
        removeAt(row);
}

bool PlayList::truncate(int count)
{
    // A negative count empties the list. Each entry goes through removeAt, so the window sees one
    // removed signal per entry.
    const int keep = std::max(0, count);
    if (size() <= keep)
        return false;
    while (size() > keep)
        removeAt(size() - 1);
    return true;
}

void PlayList::replace(const QStringList& entries)
{
    m_entries = entries;
    // One signal for the whole new list, with no appended or removed signals.
    emit replaced();
}
