// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalDays.h"
#include "JournalExport.h"
#include "JournalForm.h"
#include "JournalHeardList.h"
#include "JournalReader.h"

#include <QWidget>

struct AppContext;
class JournalClipPlayer;
class JournalKeeper;
class JournalWriter;

// The "Training journal" window: minutes of sound per day and phrase over a
// span with the attempts heard per day, the stretches and missed lessons of
// one day and what was heard on it, totals per phrase, and export of what is
// shown.
//
// What it shows is read on the reader's thread: the window asks again when
// the span, the day or the journal changes, and shows the latest reading
// when it comes.
class JournalWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 160;
    using Span = JournalForm::Span;
    static constexpr Span LastWeek = JournalForm::LastWeek;
    static constexpr Span LastMonth = JournalForm::LastMonth;
    static constexpr Span ChosenSpan = JournalForm::ChosenSpan;
    static constexpr int LongestSpanDays = 366;
    static constexpr int HeardPerPage = JournalHeardList::PerPage;

    JournalWindow(AppContext& context, JournalWriter& writer, JournalKeeper& keeper,
                  QWidget* parent = nullptr);

    // Reads the journal again and shows it.
    void reload();
    // Until the latest reading asked for is shown.
    bool isReading() const { return m_shown != m_asked; }
    // The first and last day of the span chosen.
    std::pair<QDate, QDate> span() const;
    const QList<JournalDays::Day>& shownDays() const { return m_days; }

    // Ask where, then write what is shown; false when cancelled or not
    // written (with a message).
    bool exportCsv();
    bool exportChart();

    using Form = JournalForm;
    const Form& form() const { return m_form; }

    // The colour of a missed lesson's row in the day's table.
    static QColor missedColour();

    using HeardColumn = JournalForm::HeardColumn;
    static constexpr HeardColumn HeardTime = JournalForm::HeardTime;
    static constexpr HeardColumn HeardLength = JournalForm::HeardLength;
    static constexpr HeardColumn HeardLike = JournalForm::HeardLike;
    static constexpr HeardColumn HeardScore = JournalForm::HeardScore;
    static constexpr HeardColumn HeardPlay = JournalForm::HeardPlay;
    static constexpr HeardColumn HeardStar = JournalForm::HeardStar;
    static constexpr HeardColumn HeardDelete = JournalForm::HeardDelete;

signals:
    // A heard clip began to play, this long.
    void clipPlayed(qint64 lengthMs);

private:
    void connectControls();
    // Asks for the day, and for the span too when `span` or when the span
    // asked before is not shown yet.
    void ask(bool span);
    void showReading(const JournalReading& reading);
    void showSpan(const JournalReading& reading);
    void showDay(const JournalReading& reading);
    void deleteHeard(const Journal::HeardAttempt& heard);
    QDate today() const;
    QList<Journal::Stretch> withSounding(QList<Journal::Stretch> stretches, qint64 from,
                                         qint64 to) const;

    AppContext& m_context;
    JournalWriter& m_writer;
    JournalKeeper& m_keeper;
    Form m_form;
    JournalReader m_reader;
    JournalHeardList* m_heard = nullptr;
    JournalClipPlayer* m_player = nullptr;
    JournalExport m_export;
    // The serials of the latest reading asked for and of the one shown.
    int m_asked = 0;
    int m_shown = 0;
    bool m_spanAsked = false;
    // What the latest reading asked for is of.
    std::pair<QDate, QDate> m_askedSpan;
    QDate m_askedDay;
    QList<JournalDays::Day> m_days;
    // The span shown and its entries, as the export writes them.
    std::pair<QDate, QDate> m_shownSpan;
    JournalReading m_shownReading;
};
