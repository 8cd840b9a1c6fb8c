// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalDays.h"

#include <QChartView>
#include <QObject>

class QBarSet;

// Minutes of sound per day as stacked bars, a colour per phrase; hovering a
// bar shows its figures and clicking it picks its day.
class JournalChart : public QChartView {
    Q_OBJECT
public:
    explicit JournalChart(QWidget* parent = nullptr);

    void showDays(const QList<JournalDays::Day>& days);
    const QList<JournalDays::Day>& days() const { return m_days; }
    // The phrases in their stacking order, from the foot of the bars.
    QStringList phrases() const;
    // The figures a hover over the bar of `phrase` on day `index` shows.
    QString figures(const QString& phrase, int index) const;

    // A colour per phrase, the same in every span shown.
    static QColor colourOf(const QString& phrase);

signals:
    void dayPicked(QDate date);

private:
    QList<JournalDays::Day> m_days;
    QList<QBarSet*> m_sets;
};
