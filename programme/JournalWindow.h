// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalDatabase.h"
#include "JournalDays.h"

#include <QWidget>

struct AppContext;
class JournalChart;
class JournalKeeper;
class JournalWriter;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;

// The "Training journal" window: minutes of sound per day and phrase over a
// span with the attempts heard per day, the stretches and missed lessons of
// one day and what was heard on it, totals per phrase, and export of what is
// shown.
class JournalWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 160;
    enum Span { LastWeek, LastMonth, ChosenSpan };
    static constexpr int LongestSpanDays = 366;
    // The heard list shows a busy day's attempts this many at a time: a
    // radio in the room is heard thousands of times a day, and a row's
    // buttons are widgets of their own.
    static constexpr int HeardPerPage = 100;

    JournalWindow(AppContext& context, JournalWriter& writer, JournalKeeper& keeper,
                  QWidget* parent = nullptr);

    // Reads the journal again and shows it.
    void reload();
    // The first and last day of the span shown.
    std::pair<QDate, QDate> span() const;
    const QList<JournalDays::Day>& shownDays() const { return m_days; }

    // Ask where, then write; false when cancelled or not written (with a
    // message).
    bool exportCsv();
    bool exportChart();

    struct Form {
        QComboBox* spanChoice = nullptr;
        QDateEdit* spanFrom = nullptr;
        QDateEdit* spanTo = nullptr;
        JournalChart* chart = nullptr;
        QDateEdit* shownDay = nullptr;
        QTabWidget* dayTabs = nullptr;
        QTableWidget* dayTable = nullptr;
        QTableWidget* heardTable = nullptr;
        // Under the heard list while a day has more than a page.
        QWidget* heardPages = nullptr;
        QLabel* heardShown = nullptr;
        QPushButton* heardEarlier = nullptr;
        QPushButton* heardLater = nullptr;
        QTableWidget* totalsTable = nullptr;
        QLabel* status = nullptr;
        QCheckBox* forgetOn = nullptr;
        QSpinBox* forgetMonths = nullptr;
        QPushButton* exportCsv = nullptr;
        QPushButton* exportChart = nullptr;
        QPushButton* closeJournal = nullptr;
    };
    const Form& form() const { return m_form; }

    // The colour of a missed lesson's row in the day's table.
    static QColor missedColour();

    // The heard table's columns; the last three hold a button each.
    enum HeardColumn {
        HeardTime,
        HeardLength,
        HeardLike,
        HeardScore,
        HeardPlay,
        HeardStar,
        HeardDelete,
        HeardColumns
    };

signals:
    // A heard clip began to play, this long.
    void clipPlayed(qint64 lengthMs);

private:
    void buildControls();
    void showDay();
    void showTotals();
    void showHeard();
    void turnHeardPage(int step);
    void playHeard(const Journal::HeardAttempt& heard);
    void deleteHeard(const Journal::HeardAttempt& heard);
    void forgetChanged();
    QDate today() const;
    QList<Journal::Stretch> withSounding(QList<Journal::Stretch> stretches, qint64 from,
                                         qint64 to) const;
    bool readable();

    AppContext& m_context;
    JournalWriter& m_writer;
    JournalKeeper& m_keeper;
    JournalDatabase m_db;
    Form m_form;
    QList<JournalDays::Day> m_days;
    QString m_playing; // the clip last handed to the sound
    // The page of the heard list shown, and the day it is of.
    QDate m_heardDay;
    int m_heardPage = 0;
};
