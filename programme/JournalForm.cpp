// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalForm.h"

#include "JournalChart.h"
#include "ProgrammeWindowLook.h"
#include "WindowLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using ProgrammeWindowLook::lightLabel;

void JournalForm::build(QWidget* window)
{
    // The client layout's parent widget is where every control below is placed, rather than on
    // `window` itself.
    QVBoxLayout* layout = ProgrammeWindowLook::clientLayout(window);
    QWidget* client = layout->parentWidget();

    auto* spanRow = new QHBoxLayout;
    spanRow->addWidget(lightLabel(QStringLiteral("Minutes of sound per day"), client));
    spanRow->addStretch();
    spanChoice = new QComboBox(client);
    // Each control gets an object name so that findChild can look it up.
    spanChoice->setObjectName(QStringLiteral("spanChoice"));
    // The items' order must match JournalForm::Span: index 0 LastWeek, 1 LastMonth, 2 ChosenSpan;
    // the setCurrentIndex below relies on it.
    spanChoice->addItems({QStringLiteral("Last 7 days"), QStringLiteral("Last 30 days"),
                          QStringLiteral("Chosen span")});
    spanChoice->setCurrentIndex(LastWeek);
    spanChoice->setAccessibleName(QStringLiteral("Span shown"));
    spanRow->addWidget(spanChoice);
    // The two date edits get no dates here; build leaves every control empty.
    spanFrom = new QDateEdit(client);
    spanFrom->setObjectName(QStringLiteral("spanFrom"));
    spanFrom->setCalendarPopup(true);
    spanFrom->setAccessibleName(QStringLiteral("First day"));
    spanTo = new QDateEdit(client);
    spanTo->setObjectName(QStringLiteral("spanTo"));
    spanTo->setCalendarPopup(true);
    spanTo->setAccessibleName(QStringLiteral("Last day"));
    spanRow->addWidget(spanFrom);
    spanRow->addWidget(lightLabel(QStringLiteral("to"), client));
    spanRow->addWidget(spanTo);
    layout->addLayout(spanRow);

    chart = new JournalChart(client);
    // The stretch factors share extra height between the chart (3) and the tables row added later
    // (2).
    layout->addWidget(chart, 3);
    // Hidden until there is something to say; word wrap keeps a long message from widening the
    // window.
    status = lightLabel(QString(), client);
    status->setObjectName(QStringLiteral("journalStatus"));
    status->setWordWrap(true);
    status->hide();
    layout->addWidget(status);

    auto* tables = new QHBoxLayout;
    auto* dayColumn = new QVBoxLayout;
    auto* dayRow = new QHBoxLayout;
    dayRow->addWidget(lightLabel(QStringLiteral("Day"), client));
    shownDay = new QDateEdit(client);
    shownDay->setObjectName(QStringLiteral("shownDay"));
    shownDay->setCalendarPopup(true);
    shownDay->setAccessibleName(QStringLiteral("Day shown in the table"));
    dayRow->addWidget(shownDay);
    dayRow->addStretch();
    dayColumn->addLayout(dayRow);
    dayTabs = new QTabWidget(client);
    dayTabs->setObjectName(QStringLiteral("dayTabs"));
    // Seven columns, matching the seven header labels; this table has no column enum, so both must
    // change together.
    dayTable = new QTableWidget(0, 7, dayTabs);
    dayTable->setObjectName(QStringLiteral("dayTable"));
    dayTable->setHorizontalHeaderLabels({QStringLiteral("Start"), QStringLiteral("End"),
                                         QStringLiteral("Minutes"), QStringLiteral("Phrase"),
                                         QStringLiteral("By"), QStringLiteral("Ended"),
                                         QStringLiteral("Pause (s)")});
    dayTable->verticalHeader()->setVisible(false);
    dayTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    dayTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    dayTable->horizontalHeader()->setStretchLastSection(true);
    dayTable->setMinimumHeight(160);
    // The ampersand makes Alt+P select the tab.
    dayTabs->addTab(dayTable, QStringLiteral("&Played"));

    auto* heardTab = new QWidget(dayTabs);
    heardTab->setObjectName(QStringLiteral("heardTab"));
    auto* heardColumn = new QVBoxLayout(heardTab);
    heardColumn->setContentsMargins(0, 0, 0, 0);
    // HeardColumns counts the HeardColumn values, and the labels follow their order; the HeardStar
    // column is headed "Keep".
    heardTable = new QTableWidget(0, HeardColumns, heardTab);
    heardTable->setObjectName(QStringLiteral("heardTable"));
    heardTable->setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Length (s)"),
                                           QStringLiteral("Like"), QStringLiteral("Score"),
                                           QStringLiteral("Play"), QStringLiteral("Keep"),
                                           QStringLiteral("Delete")});
    heardTable->setAccessibleName(QStringLiteral("Attempts heard on the day"));
    heardTable->verticalHeader()->setVisible(false);
    heardTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    heardTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The Like column takes the spare width; the others size to their contents.
    heardTable->horizontalHeader()->setSectionResizeMode(HeardLike, QHeaderView::Stretch);
    heardColumn->addWidget(heardTable);
    // The paging row is hidden here; JournalHeardList::showPage shows it only when a day has more
    // than one page.
    heardPages = new QWidget(heardTab);
    heardPages->setObjectName(QStringLiteral("heardPages"));
    auto* pageRow = new QHBoxLayout(heardPages);
    pageRow->setContentsMargins(4, 2, 4, 2);
    heardShown = new QLabel(heardPages);
    heardShown->setObjectName(QStringLiteral("heardShown"));
    heardEarlier = new QPushButton(QStringLiteral("&Earlier"), heardPages);
    heardEarlier->setObjectName(QStringLiteral("heardEarlier"));
    heardEarlier->setAccessibleName(QStringLiteral("Earlier attempts"));
    heardLater = new QPushButton(QStringLiteral("&Later"), heardPages);
    heardLater->setObjectName(QStringLiteral("heardLater"));
    heardLater->setAccessibleName(QStringLiteral("Later attempts"));
    pageRow->addWidget(heardShown);
    pageRow->addStretch();
    pageRow->addWidget(heardEarlier);
    pageRow->addWidget(heardLater);
    heardPages->hide();
    heardColumn->addWidget(heardPages);
    // The tab's title is left empty; showPage sets "&Heard (n)" and finds the tab through
    // heardPages' parent, so heardPages must stay a direct child of heardTab.
    dayTabs->addTab(heardTab, QString());
    dayColumn->addWidget(dayTabs);
    // The day column gets three parts of the extra width, the totals one.
    tables->addLayout(dayColumn, 3);

    auto* totalsColumn = new QVBoxLayout;
    totalsColumn->addWidget(lightLabel(QStringLiteral("Totals of the span"), client));
    totalsTable = new QTableWidget(0, 2, client);
    totalsTable->setObjectName(QStringLiteral("totalsTable"));
    totalsTable->setHorizontalHeaderLabels({QStringLiteral("Phrase"), QStringLiteral("Minutes")});
    totalsTable->verticalHeader()->setVisible(false);
    // Both totals columns share the width equally.
    totalsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    totalsColumn->addWidget(totalsTable);
    tables->addLayout(totalsColumn, 1);
    layout->addLayout(tables, 2);

    auto* bottom = new QHBoxLayout;
    // The ampersand gives Alt+F; WindowLook::makeLightYellow styles the box.
    forgetOn = new QCheckBox(QStringLiteral("&Forget entries older than"), client);
    forgetOn->setObjectName(QStringLiteral("forgetOn"));
    WindowLook::makeLightYellow(forgetOn);
    forgetMonths = new QSpinBox(client);
    forgetMonths->setObjectName(QStringLiteral("forgetMonths"));
    // From one month to 120, so at most ten years can be kept.
    forgetMonths->setRange(1, 120);
    forgetMonths->setSuffix(QStringLiteral(" months"));
    forgetMonths->setAccessibleName(QStringLiteral("Months kept"));
    bottom->addWidget(forgetOn);
    bottom->addWidget(forgetMonths);
    bottom->addStretch();
    exportCsv = new QPushButton(QStringLiteral("E&xport CSV..."), client);
    exportCsv->setObjectName(QStringLiteral("exportCsv"));
    exportChart = new QPushButton(QStringLiteral("Export c&hart..."), client);
    exportChart->setObjectName(QStringLiteral("exportChart"));
    closeJournal = new QPushButton(QStringLiteral("&Close"), client);
    closeJournal->setObjectName(QStringLiteral("closeJournal"));
    bottom->addWidget(exportCsv);
    bottom->addWidget(exportChart);
    bottom->addWidget(closeJournal);
    layout->addLayout(bottom);
    // The size is set last, after every control is in place.
    window->resize(980, 720);
}
