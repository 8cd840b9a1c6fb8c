// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCursor>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>

#include <cmath>

// The view is set up once here; showDays later swaps every series and axis inside the same chart,
// so these settings hold for every span shown.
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
    // colour from one span and one run to the next (qHash is seeded anew
    // each run).
    const int hue = static_cast<int>(qChecksum(phrase.toUtf8()) % 24) * 15;
    // The checksum modulo 24 gives 0 to 23, so the hue is one of 24 steps of 15 degrees, 0 to 345;
    // a checksum of 50 gives 50 % 24 = 2 and hue 30. Saturation and value are fixed, so phrases
    // whose checksums agree modulo 24 share a colour.
    return QColor::fromHsv(hue, 150, 215);
}

QStringList JournalChart::phrases() const
{
    // The sets were appended in showDays in the order JournalDays::phrases gave, so the labels
    // come back in that same order.
    QStringList names;
    for (const QBarSet* set : m_sets)
        names.append(set->label());
    return names;
}

QString JournalChart::unknownPhrase()
{
    return QStringLiteral("unknown");
}

QString JournalChart::figures(const QString& phrase, int index) const
{
    // A day index outside the days shown gives an empty text.
    if (index < 0 || index >= m_days.size())
        return {};
    const JournalDays::Day& day = m_days[index];
    QString text = QLocale().toString(day.date, QLocale::LongFormat);
    // A phrase absent from the day reads as 0.0 min, since value() falls back to zero; one
    // decimal, so 12.34 shows as 12.3.
    if (!phrase.isEmpty())
        text += QStringLiteral("\n%1: %2 min")
                    .arg(phrase, QString::number(day.minutesByPhrase.value(phrase), 'f', 1));
    text += QStringLiteral("\nAll phrases that day: %1 min")
                .arg(QString::number(day.totalMinutes(), 'f', 1));
    // An empty heard phrase stands for attempts like none of the phrases and is written as "no
    // phrase".
    for (const QString& heard : JournalDays::heardPhrases({day}, phrases())) {
        text += QStringLiteral("\nAttempts heard like %1: %2")
                    .arg(heard.isEmpty() ? QStringLiteral("no phrase") : heard,
                         QString::number(day.attemptsByPhrase.value(heard)));
    }
    return text;
}

QLineSeries* JournalChart::attemptsLine(const QString& phrase) const
{
    // Null when no line was made for the phrase; the table is emptied on each showDays.
    return m_lines.value(phrase);
}

namespace {

// A step of 1, 2 or 5 times a power of ten that marks `highest` in at most
// six steps, so that counts read as whole numbers.
double countStep(double highest)
{
    // Tries 1, 2 and 5 times 1, then 10, and so on, taking the first that fits six steps: for 13,
    // 13/1 and 13/2 = 6.5 are too many, 13/5 = 2.6 fits, so the step is 5; for 0 the step is 1.
    for (double power = 1;; power *= 10) {
        for (double step : {power, 2 * power, 5 * power}) {
            if (highest / step <= 6)
                return step;
        }
    }
}

} // namespace

void JournalChart::showDays(const QList<JournalDays::Day>& days)
{
    m_days = days;
    // removeAllSeries deletes the sets and lines it holds, so the lists of their pointers are
    // emptied first.
    m_sets.clear();
    m_lines.clear();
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
        // A click on a day's bar reports that day's date.
        connect(set, &QBarSet::clicked, this, [this](int index) {
            if (index >= 0 && index < m_days.size())
                emit dayPicked(m_days[index].date);
        });
        series->append(set);
        m_sets.append(set);
    }
    c->addSeries(series);

    QStringList labels;
    // Up to ten days the labels read like "Mon 3"; more read like "3 Mar", and past sixteen they
    // are turned upright to fit.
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
    y->setLabelFormat(QStringLiteral("%g"));
    // A tenth of headroom rounded up, so 37 minutes gives 0 to 41 before applyNiceNumbers rounds
    // the ends to even ticks; a span with no sound shows 0 to 10.
    y->setRange(0, highest > 0 ? std::ceil(highest * 1.1) : 10);
    y->applyNiceNumbers();
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    // The lines take the same category axis, so their x values line up with the bars.
    showAttempts(x);
    c->legend()->setVisible(!m_sets.isEmpty() || !m_lines.isEmpty());
}

void JournalChart::showAttempts(QAbstractAxis* days)
{
    const QStringList heard = JournalDays::heardPhrases(m_days, phrases());
    // With no attempt heard no second axis is added at all.
    if (heard.isEmpty())
        return;
    QChart* c = chart();
    // The highest single count of any phrase on any day, not a sum: the lines are not stacked.
    int highest = 0;
    for (const JournalDays::Day& day : m_days) {
        for (int count : day.attemptsByPhrase)
            highest = std::max(highest, count);
    }
    auto* counts = new QValueAxis;
    counts->setTitleText(QStringLiteral("Attempts heard"));
    counts->setLabelFormat(QStringLiteral("%.0f"));
    const double step = countStep(highest);
    // The half keeps the top above the highest count: for 10 the step is 2 and the top ceil(10.5 /
    // 2) × 2 = 12; for 0 the top is 1.
    counts->setRange(0, std::ceil((highest + 0.5) / step) * step);
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    counts->setTickInterval(step);
    // The minutes' grid is the one drawn; a second would cross it.
    counts->setGridLineVisible(false);
    c->addAxis(counts, Qt::AlignRight);

    for (const QString& phrase : heard) {
        auto* line = new QLineSeries;
        // An empty phrase is the line of attempts like none, drawn grey and dashed.
        const bool unknown = phrase.isEmpty();
        line->setName(QStringLiteral("Heard: ") + (unknown ? unknownPhrase() : phrase));
        QPen pen(unknown ? QColor(110, 110, 110) : colourOf(phrase).darker(150));
        pen.setWidthF(2.5);
        if (unknown)
            pen.setStyle(Qt::DashLine);
        line->setPen(pen);
        line->setPointsVisible(true);
        line->setMarkerSize(7);
        for (int i = 0; i < m_days.size(); ++i)
            line->append(i, m_days[i].attemptsByPhrase.value(phrase));
        connect(line, &QLineSeries::hovered, this, [this, phrase](const QPointF& point, bool on) {
            if (on)
                QToolTip::showText(QCursor::pos(), figures(phrase, qRound(point.x())), this);
            else
                QToolTip::hideText();
        });
        c->addSeries(line);
        line->attachAxis(days);
        line->attachAxis(counts);
        m_lines.insert(phrase, line);
    }
}
