// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalTables.h"

#include "JournalChart.h"

#include <QDateTime>
#include <QTableWidget>
#include <QTimeZone>

#include <algorithm>

QColor JournalTables::missedColour()
{
    return QColor(255, 214, 214);
}

// The time of day at the offset kept with the entry, not the zone in use now: ms 0 with offset
// 3600 gives 01:00:00.
QString JournalTables::clockTime(qint64 ms, int offsetSecs)
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone(offsetSecs))
        .time()
        .toString(QStringLiteral("HH:mm:ss"));
}

QTableWidgetItem* JournalTables::cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Without ItemIsEditable the cell cannot be typed into.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

void JournalTables::showTotals(QTableWidget* table, const QList<JournalDays::Day>& days)
{
    // One row per phrase, in the order `phrases` gives; a phrase with no entry in the totals shows
    // 0.0, the map's default.
    const QMap<QString, double> totals = JournalDays::totals(days);
    const QStringList names = JournalDays::phrases(days);
    table->setRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < names.size(); ++row) {
        auto* name = cell(names[row]);
        name->setData(Qt::DecorationRole, JournalChart::colourOf(names[row]));
        table->setItem(row, 0, name);
        table->setItem(row, 1, cell(QString::number(totals.value(names[row]), 'f', 1)));
    }
}

void JournalTables::showPlayed(QTableWidget* table, const QList<Journal::Stretch>& stretches,
                               const QList<Journal::MissedLesson>& missed)
{
    // Emptied first, so no item from the previous day remains when the rows are rebuilt.
    table->setRowCount(0);
    struct Row {
        qint64 at;
        QStringList texts;
        bool missed;
    };
    QList<Row> rows;
    for (const Journal::Stretch& s : stretches) {
        // Minutes and pause to one decimal: 90000 ms shows 1.5 minutes, a pause of 2500 ms shows
        // 2.5 seconds. An open stretch says Still playing; an ended one shows its ending's label,
        // or nothing if it has none.
        rows.append({s.startMs,
                     {clockTime(s.startMs, s.utcOffsetSecs), clockTime(s.endMs, s.utcOffsetSecs),
                      QString::number((s.endMs - s.startMs) / 60000.0, 'f', 1), s.phrase,
                      Journal::label(s.source),
                      s.open     ? QStringLiteral("Still playing")
                      : s.ending ? Journal::label(*s.ending)
                                 : QString(),
                      QString::number(s.pauseMs / 1000.0, 'f', 1)},
                     false});
    }
    // Missed lessons have no length or pause, and their source is always Lesson.
    for (const Journal::MissedLesson& m : missed) {
        rows.append({m.startMs,
                     {clockTime(m.startMs, m.utcOffsetSecs), clockTime(m.endMs, m.utcOffsetSecs),
                      QString(), m.phrase, Journal::label(Journal::Source::Lesson),
                      QStringLiteral("Missed: ") + Journal::label(m.why), QString()},
                     true});
    }
    // The sort is stable, so at an equal start a stretch stays ahead of a missed lesson, and each
    // list keeps its own order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.at < b.at; });
    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].texts.size(); ++c) {
            auto* item = cell(rows[r].texts[c]);
            // Each cell of a missed row is coloured, so the whole row stands out.
            if (rows[r].missed) {
                item->setBackground(missedColour());
                item->setForeground(QColor(120, 0, 0));
            }
            table->setItem(r, c, item);
        }
    }
}
