// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalWindow.h"

#include "AppContext.h"
#include "Dialogs.h"
#include "HelpContext.h"
#include "JournalChart.h"
#include "JournalClipPlayer.h"
#include "JournalKeeper.h"
#include "JournalRetention.h"
#include "JournalTables.h"
#include "JournalWriter.h"
#include "TimeSource.h"
#include "WindowAccessibility.h"
#include "WindowFit.h"
#include "WindowLook.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

#include <tuple>
#include <utility>

namespace {

const QString Title = QStringLiteral("Training journal - Parlavo!");

} // namespace

JournalWindow::JournalWindow(AppContext& context, JournalWriter& writer, JournalKeeper& keeper,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context), m_writer(writer), m_keeper(keeper),
      m_reader(writer.path()), m_export(context, this)
{
    // The form is built before anything refers to its controls. Dates are set before
    // connectControls, so setting them does not start a reading; one reload at the end asks for
    // everything.
    reportPlainWindowsAsFrames();
    setObjectName(QStringLiteral("JournalWindow"));
    setWindowTitle(Title);
    setWindowIcon(WindowLook::programIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    HelpContext::set(this, HelpContextNumber);
    m_form.build(this);
    // Parented to the window, so it is deleted with it; no pointer to it is needed.
    new JournalRetention(m_context, m_writer, m_form.forgetOn, m_form.forgetMonths, this);
    m_heard = new JournalHeardList(m_form, this);
    m_player = new JournalClipPlayer(m_context, this);
    const QDate now = today();
    m_form.spanTo->setDate(now);
    // Today and the six days before it, the same as LastWeek.
    m_form.spanFrom->setDate(now.addDays(-6));
    m_form.shownDay->setDate(now);
    // The date boxes only take effect under ChosenSpan.
    m_form.spanFrom->setEnabled(false);
    m_form.spanTo->setEnabled(false);
    // Gives export a span before any reading has been shown.
    m_shownSpan = span();
    connectControls();
    // Each change the writer announces makes the window read span and day again.
    connect(&m_writer, &JournalWriter::changed, this, &JournalWindow::reload);
    connect(&m_reader, &JournalReader::done, this, &JournalWindow::showReading);
    reload();
    WindowFit::fit(*this, m_context.screen);
}

void JournalWindow::connectControls()
{
    // A new kind of span enables the date boxes only for a chosen span, then asks for span and
    // day.
    connect(m_form.spanChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_form.spanFrom->setEnabled(index == ChosenSpan);
        m_form.spanTo->setEnabled(index == ChosenSpan);
        reload();
    });
    // Dates edited under LastWeek or LastMonth start no reading; they are used once ChosenSpan is
    // picked.
    connect(m_form.spanFrom, &QDateEdit::dateChanged, this, [this] {
        if (m_form.spanChoice->currentIndex() == ChosenSpan)
            reload();
    });
    connect(m_form.spanTo, &QDateEdit::dateChanged, this, [this] {
        if (m_form.spanChoice->currentIndex() == ChosenSpan)
            reload();
    });
    // A new day asks only for the day, unless an earlier span is still waiting to be shown.
    connect(m_form.shownDay, &QDateEdit::dateChanged, this, [this](QDate day) {
        m_heard->chooseDay(day);
        ask(false);
    });
    // A day clicked on the chart sets the day box, whose handler above asks for it.
    connect(m_form.chart, &JournalChart::dayPicked, m_form.shownDay, &QDateEdit::setDate);
    connect(m_form.exportCsv, &QPushButton::clicked, this, &JournalWindow::exportCsv);
    connect(m_form.exportChart, &QPushButton::clicked, this, &JournalWindow::exportChart);
    connect(m_form.closeJournal, &QPushButton::clicked, this, &QWidget::close);
    connect(m_heard, &JournalHeardList::playAsked, m_player, &JournalClipPlayer::play);
    connect(m_heard, &JournalHeardList::starToggled, &m_writer, &JournalWriter::setStarred);
    connect(m_heard, &JournalHeardList::deleteAsked, this, &JournalWindow::deleteHeard);
    connect(m_player, &JournalClipPlayer::clipPlayed, this, &JournalWindow::clipPlayed);
}

QColor JournalWindow::missedColour()
{
    return JournalTables::missedColour();
}

QDate JournalWindow::today() const
{
    // Today in the keeper's zone, taken from the program's time source.
    return m_context.time.now().toTimeZone(m_keeper.zone()).date();
}

std::pair<QDate, QDate> JournalWindow::span() const
{
    const QDate now = today();
    switch (m_form.spanChoice->currentIndex()) {
    case LastWeek:
        // Seven days, today included; LastMonth below is thirty.
        return {now.addDays(-6), now};
    case LastMonth:
        return {now.addDays(-29), now};
    default:
        break;
    }
    QDate from = m_form.spanFrom->date();
    QDate to = m_form.spanTo->date();
    // Reversed dates are swapped, not refused.
    if (to < from)
        std::swap(from, to);
    // A chart of more days than a year shows nothing anyone could read.
    if (from.daysTo(to) >= LongestSpanDays)
        from = to.addDays(-(LongestSpanDays - 1));
    return {from, to};
}

QList<Journal::Stretch> JournalWindow::withSounding(QList<Journal::Stretch> stretches, qint64 from,
                                                    qint64 to) const
{
    // What sounds now has gone further than its last minute mark on disk.
    const std::optional<Journal::Stretch> now = m_keeper.sounding();
    if (!now)
        return stretches;
    // An open stretch read from disk with the same start as the one sounding only has its end
    // moved forward; the list is otherwise returned as it was read.
    for (Journal::Stretch& s : stretches) {
        if (s.open && s.startMs == now->startMs) {
            s.endMs = now->endMs;
            return stretches;
        }
    }
    // The sounding stretch is not among those read, so it is added when it starts before `to` and
    // ends after `from`.
    if (now->startMs < to && now->endMs > from)
        stretches.append(*now);
    return stretches;
}

void JournalWindow::reload()
{
    ask(true);
}

void JournalWindow::ask(bool span)
{
    // A span asked for and not yet shown is asked again with the day: the
    // reader skips all but the latest reading.
    m_spanAsked = m_spanAsked || span;
    // Span and day are fixed when asked; showSpan and showDay use these, not the controls, so what
    // is drawn matches what was read.
    m_askedSpan = this->span();
    m_askedDay = m_form.shownDay->date();
    JournalReading::Asked asked;
    // Each ask gets a new serial; showReading ignores any reading that is not the latest.
    asked.serial = ++m_asked;
    asked.span = m_spanAsked;
    // From the first instant of the span's first day to the end of its last day, in the keeper's
    // zone.
    asked.spanFromMs = JournalDays::bounds(m_askedSpan.first, m_keeper.zone()).first;
    asked.spanToMs = JournalDays::bounds(m_askedSpan.second, m_keeper.zone()).second;
    std::tie(asked.dayFromMs, asked.dayToMs) = JournalDays::bounds(m_askedDay, m_keeper.zone());
    m_reader.read(asked);
}

void JournalWindow::showReading(const JournalReading& reading)
{
    if (reading.asked.serial != m_asked)
        return; // a later one is on its way
    // m_shown catches up with m_asked, so isReading becomes false.
    m_shown = m_asked;
    if (reading.asked.span) {
        // Only a reading that included the span clears the span still waiting to be shown.
        m_spanAsked = false;
        showSpan(reading);
    }
    showDay(reading);
}

void JournalWindow::showSpan(const JournalReading& reading)
{
    const auto [first, last] = m_askedSpan;
    m_shownSpan = m_askedSpan;
    // Kept for exportCsv, so the export writes what the chart shows even if the controls have
    // changed since.
    m_shownReading = reading;
    m_days.clear();
    if (reading.open) {
        const qint64 from = reading.asked.spanFromMs;
        const qint64 to = reading.asked.spanToMs;
        const QList<Journal::Stretch> stretches = withSounding(reading.spanStretches, from, to);
        // The file is open but the span could not be read: the chart is still drawn from what
        // there is, with the problem told above it.
        if (!reading.spanProblem.ok()) {
            m_form.status->setText(QStringLiteral("The journal cannot be read now: ") +
                                   reading.spanProblem.detail);
            m_form.status->show();
        } else {
            m_form.status->hide();
        }
        m_days = JournalDays::minutesPerDay(stretches, first, last, m_keeper.zone());
        m_days = JournalDays::withAttempts(m_days, reading.spanHeard, m_keeper.zone());
    } else {
        // The file is not open: either it is there and cannot be read, or no journal has been made
        // yet.
        m_form.status->setText(reading.fileThere
                                   ? QStringLiteral("The journal cannot be read now: ") +
                                         reading.unreadable.detail
                                   : QStringLiteral("Nothing has been played since the journal "
                                                    "began. Play a phrase and it shows here."));
        m_form.status->show();
        // Chart and totals are still drawn for the span's days, from no stretches.
        m_days = JournalDays::minutesPerDay({}, first, last, m_keeper.zone());
    }
    m_form.chart->showDays(m_days);
    JournalTables::showTotals(m_form.totalsTable, m_days);
}

void JournalWindow::showDay(const JournalReading& reading)
{
    m_heard->show(m_askedDay, reading.dayHeard);
    const QList<Journal::Stretch> stretches =
        reading.open
            ? withSounding(reading.dayStretches, reading.asked.dayFromMs, reading.asked.dayToMs)
            : QList<Journal::Stretch>{};
    // Missed lessons are shown even when the file could not be opened.
    JournalTables::showPlayed(m_form.dayTable, stretches, reading.dayMissed);
}

void JournalWindow::deleteHeard(const Journal::HeardAttempt& heard)
{
    const QString text =
        QStringLiteral("Do you want to delete the attempt heard at %1 and its clip?")
            .arg(JournalTables::clockTime(heard.startMs, heard.utcOffsetSecs));
    if (m_context.dialogs.message(this, QStringLiteral("Parlavo!"), text,
                                  MessageStyle::YesNoQuestionDefaultNo) != Answer::Yes)
        return;
    // The clip is stopped first, so it is not playing when the writer removes it.
    m_player->stopIfPlaying(heard.clip);
    m_writer.removeHeard(heard.id, heard.clip);
}

bool JournalWindow::exportCsv()
{
    const JournalReading& shown = m_shownReading;
    QList<Journal::Stretch> stretches;
    // Stretches come only from an open reading, with the sounding one added as on the chart;
    // missed and heard entries are passed either way.
    if (shown.open)
        stretches = withSounding(shown.spanStretches, shown.asked.spanFromMs, shown.asked.spanToMs);
    return m_export.csv(m_shownSpan, stretches, shown.spanMissed, shown.spanHeard);
}

bool JournalWindow::exportChart()
{
    return m_export.picture(m_shownSpan, m_form.chart);
}
