// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class JournalChart;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;
class QWidget;

// The controls of the "Training journal" window, laid out by hand: the span
// and its chart above, the day's tables and the span's totals below, the
// choices and buttons at the foot.
struct JournalForm {
    enum Span { LastWeek, LastMonth, ChosenSpan };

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

    // Makes the controls in `window`, empty and unconnected, and gives the
    // window its size.
    void build(QWidget* window);
};
