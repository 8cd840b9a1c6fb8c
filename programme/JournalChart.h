// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalDays.h"

#include <QChartView>
#include <QHash>
#include <QObject>

class QBarSet;
class QLineSeries;

// Minutes of sound per day as stacked bars, a colour per phrase, and over
// them the attempts heard per day as a line per phrase on an axis of their
// own; hovering shows a day's figures and clicking a bar picks its day.
class JournalChart : public QChartView {
    Q_OBJECT
public:
    explicit JournalChart(QWidget* parent = nullptr);

    void showDays(const QList<JournalDays::Day>& days);
    const QList<JournalDays::Day>& days() const { return m_days; }
    // The phrases in their stacking order, from the foot of the bars.
    QStringList phrases() const;
    // The figures a hover over the bar of `phrase` on day `index` shows;
    // "" for the day alone.
    QString figures(const QString& phrase, int index) const;
    // The line of attempts heard like `phrase` ("" for like none), or none
    // when the span holds no such attempt.
    QLineSeries* attemptsLine(const QString& phrase) const;
    // What an attempt like none of the phrases is called.
    static QString unknownPhrase();

    // A colour per phrase, the same in every span shown.
    static QColor colourOf(const QString& phrase);

signals:
    void dayPicked(QDate date);

private:
    void showAttempts(QAbstractAxis* days);

    QList<JournalDays::Day> m_days;
    QList<QBarSet*> m_sets;
    QHash<QString, QLineSeries*> m_lines;
};
