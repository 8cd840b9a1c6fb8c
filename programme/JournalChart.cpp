// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCursor>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>

#include <cmath>

JournalChart::JournalChart(QWidget* parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("journalChart"));
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(640, 300);
    chart()->setAnimationOptions(QChart::NoAnimation);
    chart()->legend()->setAlignment(Qt::AlignRight);
    chart()->setBackgroundRoundness(0);
    setAccessibleName(QStringLiteral("Minutes of sound per day"));
}

QColor JournalChart::colourOf(const QString& phrase)
{
    // Even steps round the colour wheel from the name, so a phrase keeps its
    // colour from one span to the next.
    const int hue = static_cast<int>(qHash(phrase, 7) % 24) * 15;
    return QColor::fromHsv(hue, 150, 215);
}

QStringList JournalChart::phrases() const
{
    QStringList names;
    for (const QBarSet* set : m_sets)
        names.append(set->label());
    return names;
}

QString JournalChart::figures(const QString& phrase, int index) const
{
    if (index < 0 || index >= m_days.size())
        return {};
    const JournalDays::Day& day = m_days[index];
    return QStringLiteral("%1\n%2: %3 min\nAll phrases that day: %4 min")
        .arg(QLocale().toString(day.date, QLocale::LongFormat), phrase,
             QString::number(day.minutesByPhrase.value(phrase), 'f', 1),
             QString::number(day.totalMinutes(), 'f', 1));
}

void JournalChart::showDays(const QList<JournalDays::Day>& days)
{
    m_days = days;
    m_sets.clear();
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes())
        c->removeAxis(axis);

    auto* series = new QStackedBarSeries;
    series->setBarWidth(0.8);
    double highest = 0;
    for (const JournalDays::Day& day : days)
        highest = std::max(highest, day.totalMinutes());
    for (const QString& phrase : JournalDays::phrases(days)) {
        auto* set = new QBarSet(phrase);
        set->setColor(colourOf(phrase));
        set->setBorderColor(colourOf(phrase).darker(130));
        QList<qreal> values;
        for (const JournalDays::Day& day : days)
            values.append(day.minutesByPhrase.value(phrase));
        set->append(values);
        connect(set, &QBarSet::hovered, this, [this, phrase](bool status, int index) {
            if (status)
                QToolTip::showText(QCursor::pos(), figures(phrase, index), this);
            else
                QToolTip::hideText();
        });
        connect(set, &QBarSet::clicked, this, [this](int index) {
            if (index >= 0 && index < m_days.size())
                emit dayPicked(m_days[index].date);
        });
        series->append(set);
        m_sets.append(set);
    }
    c->addSeries(series);

    QStringList labels;
    const bool fewDays = days.size() <= 10;
    for (const JournalDays::Day& day : days)
        labels.append(QLocale().toString(day.date, fewDays ? QStringLiteral("ddd d")
                                                           : QStringLiteral("d MMM")));
    auto* x = new QBarCategoryAxis;
    x->append(labels);
    if (days.size() > 16)
        x->setLabelsAngle(-90);
    auto* y = new QValueAxis;
    y->setTitleText(QStringLiteral("Minutes"));
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setRange(0, highest > 0 ? std::ceil(highest * 1.1) : 10);
    y->applyNiceNumbers();
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    c->legend()->setVisible(!m_sets.isEmpty());
}
