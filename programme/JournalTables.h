// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalDays.h"
#include "JournalEntry.h"

#include <QColor>
#include <QList>

class QTableWidget;
class QTableWidgetItem;

// The journal window's played and totals tables filled from what was read,
// and the cells and times all its tables share.
namespace JournalTables {

// The colour of a missed lesson's row in the day's table.
QColor missedColour();

// The day's stretches and missed lessons, one row each, by when they began.
void showPlayed(QTableWidget* table, const QList<Journal::Stretch>& stretches,
                const QList<Journal::MissedLesson>& missed);

// Minutes per phrase over the days, the phrase with its chart colour.
void showTotals(QTableWidget* table, const QList<JournalDays::Day>& days);

// "HH:mm:ss" at the offset the entry was kept with.
QString clockTime(qint64 ms, int offsetSecs);

// A cell to select and read, not to edit.
QTableWidgetItem* cell(const QString& text);

} // namespace JournalTables
