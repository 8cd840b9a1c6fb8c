// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalWindow.h"

#include "AppContext.h"
#include "Dialogs.h"
#include "HelpContext.h"
#include "JournalChart.h"
#include "JournalCsv.h"
#include "JournalKeeper.h"
#include "JournalWriter.h"
#include "ProgrammeWindowLook.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "TimeSource.h"
#include "WaveAudio.h"
#include "WindowAccessibility.h"
#include "WindowFit.h"
#include "WindowLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <utility>

using ProgrammeWindowLook::lightLabel;

namespace {

const QString Title = QStringLiteral("Training journal - Parlavo!");

QString uniqueReaderName()
{
    static std::atomic<int> next{0};
    return QStringLiteral("journal-reader-%1").arg(next++);
}

QString clockTime(qint64 ms, int offsetSecs)
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone(offsetSecs))
        .time()
        .toString(QStringLiteral("HH:mm:ss"));
}

QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

JournalWindow::JournalWindow(AppContext& context, JournalWriter& writer, JournalKeeper& keeper,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context), m_writer(writer), m_keeper(keeper),
      m_db(writer.path(), uniqueReaderName())
{
    reportPlainWindowsAsFrames();
    setObjectName(QStringLiteral("JournalWindow"));
    setWindowTitle(Title);
    setWindowIcon(WindowLook::programIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    HelpContext::set(this, HelpContextNumber);
    buildControls();
    connect(&m_writer, &JournalWriter::changed, this, &JournalWindow::reload);
    reload();
    WindowFit::fit(*this, m_context.screen);
}

QColor JournalWindow::missedColour()
{
    return QColor(255, 214, 214);
}

void JournalWindow::buildControls()
{
    QVBoxLayout* layout = ProgrammeWindowLook::clientLayout(this);
    QWidget* client = layout->parentWidget();

    auto* spanRow = new QHBoxLayout;
    spanRow->addWidget(lightLabel(QStringLiteral("Minutes of sound per day"), client));
    spanRow->addStretch();
    m_form.spanChoice = new QComboBox(client);
    m_form.spanChoice->setObjectName(QStringLiteral("spanChoice"));
    m_form.spanChoice->addItems({QStringLiteral("Last 7 days"), QStringLiteral("Last 30 days"),
                                 QStringLiteral("Chosen span")});
    m_form.spanChoice->setCurrentIndex(LastWeek);
    m_form.spanChoice->setAccessibleName(QStringLiteral("Span shown"));
    spanRow->addWidget(m_form.spanChoice);
    m_form.spanFrom = new QDateEdit(client);
    m_form.spanFrom->setObjectName(QStringLiteral("spanFrom"));
    m_form.spanFrom->setCalendarPopup(true);
    m_form.spanFrom->setAccessibleName(QStringLiteral("First day"));
    m_form.spanTo = new QDateEdit(client);
    m_form.spanTo->setObjectName(QStringLiteral("spanTo"));
    m_form.spanTo->setCalendarPopup(true);
    m_form.spanTo->setAccessibleName(QStringLiteral("Last day"));
    spanRow->addWidget(m_form.spanFrom);
    spanRow->addWidget(lightLabel(QStringLiteral("to"), client));
    spanRow->addWidget(m_form.spanTo);
    layout->addLayout(spanRow);

    m_form.chart = new JournalChart(client);
    layout->addWidget(m_form.chart, 3);
    m_form.status = lightLabel(QString(), client);
    m_form.status->setObjectName(QStringLiteral("journalStatus"));
    m_form.status->setWordWrap(true);
    m_form.status->hide();
    layout->addWidget(m_form.status);

    auto* tables = new QHBoxLayout;
    auto* dayColumn = new QVBoxLayout;
    auto* dayRow = new QHBoxLayout;
    dayRow->addWidget(lightLabel(QStringLiteral("Day"), client));
    m_form.shownDay = new QDateEdit(client);
    m_form.shownDay->setObjectName(QStringLiteral("shownDay"));
    m_form.shownDay->setCalendarPopup(true);
    m_form.shownDay->setAccessibleName(QStringLiteral("Day shown in the table"));
    dayRow->addWidget(m_form.shownDay);
    dayRow->addStretch();
    dayColumn->addLayout(dayRow);
    m_form.dayTabs = new QTabWidget(client);
    m_form.dayTabs->setObjectName(QStringLiteral("dayTabs"));
    m_form.dayTable = new QTableWidget(0, 7, m_form.dayTabs);
    m_form.dayTable->setObjectName(QStringLiteral("dayTable"));
    m_form.dayTable->setHorizontalHeaderLabels({QStringLiteral("Start"), QStringLiteral("End"),
                                                QStringLiteral("Minutes"), QStringLiteral("Phrase"),
                                                QStringLiteral("By"), QStringLiteral("Ended"),
                                                QStringLiteral("Pause (s)")});
    m_form.dayTable->verticalHeader()->setVisible(false);
    m_form.dayTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_form.dayTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_form.dayTable->horizontalHeader()->setStretchLastSection(true);
    m_form.dayTable->setMinimumHeight(160);
    m_form.dayTabs->addTab(m_form.dayTable, QStringLiteral("&Played"));

    auto* heardTab = new QWidget(m_form.dayTabs);
    heardTab->setObjectName(QStringLiteral("heardTab"));
    auto* heardColumn = new QVBoxLayout(heardTab);
    heardColumn->setContentsMargins(0, 0, 0, 0);
    m_form.heardTable = new QTableWidget(0, HeardColumns, heardTab);
    m_form.heardTable->setObjectName(QStringLiteral("heardTable"));
    m_form.heardTable->setHorizontalHeaderLabels(
        {QStringLiteral("Time"), QStringLiteral("Length (s)"), QStringLiteral("Like"),
         QStringLiteral("Score"), QStringLiteral("Play"), QStringLiteral("Keep"),
         QStringLiteral("Delete")});
    m_form.heardTable->setAccessibleName(QStringLiteral("Attempts heard on the day"));
    m_form.heardTable->verticalHeader()->setVisible(false);
    m_form.heardTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_form.heardTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_form.heardTable->horizontalHeader()->setSectionResizeMode(HeardLike, QHeaderView::Stretch);
    heardColumn->addWidget(m_form.heardTable);
    m_form.heardPages = new QWidget(heardTab);
    m_form.heardPages->setObjectName(QStringLiteral("heardPages"));
    auto* pageRow = new QHBoxLayout(m_form.heardPages);
    pageRow->setContentsMargins(4, 2, 4, 2);
    m_form.heardShown = new QLabel(m_form.heardPages);
    m_form.heardShown->setObjectName(QStringLiteral("heardShown"));
    m_form.heardEarlier = new QPushButton(QStringLiteral("&Earlier"), m_form.heardPages);
    m_form.heardEarlier->setObjectName(QStringLiteral("heardEarlier"));
    m_form.heardEarlier->setAccessibleName(QStringLiteral("Earlier attempts"));
    m_form.heardLater = new QPushButton(QStringLiteral("&Later"), m_form.heardPages);
    m_form.heardLater->setObjectName(QStringLiteral("heardLater"));
    m_form.heardLater->setAccessibleName(QStringLiteral("Later attempts"));
    pageRow->addWidget(m_form.heardShown);
    pageRow->addStretch();
    pageRow->addWidget(m_form.heardEarlier);
    pageRow->addWidget(m_form.heardLater);
    m_form.heardPages->hide();
    heardColumn->addWidget(m_form.heardPages);
    m_form.dayTabs->addTab(heardTab, QString());
    dayColumn->addWidget(m_form.dayTabs);
    tables->addLayout(dayColumn, 3);

    auto* totalsColumn = new QVBoxLayout;
    totalsColumn->addWidget(lightLabel(QStringLiteral("Totals of the span"), client));
    m_form.totalsTable = new QTableWidget(0, 2, client);
    m_form.totalsTable->setObjectName(QStringLiteral("totalsTable"));
    m_form.totalsTable->setHorizontalHeaderLabels(
        {QStringLiteral("Phrase"), QStringLiteral("Minutes")});
    m_form.totalsTable->verticalHeader()->setVisible(false);
    m_form.totalsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    totalsColumn->addWidget(m_form.totalsTable);
    tables->addLayout(totalsColumn, 1);
    layout->addLayout(tables, 2);

    auto* bottom = new QHBoxLayout;
    m_form.forgetOn = new QCheckBox(QStringLiteral("&Forget entries older than"), client);
    m_form.forgetOn->setObjectName(QStringLiteral("forgetOn"));
    WindowLook::makeLightYellow(m_form.forgetOn);
    m_form.forgetMonths = new QSpinBox(client);
    m_form.forgetMonths->setObjectName(QStringLiteral("forgetMonths"));
    m_form.forgetMonths->setRange(1, 120);
    m_form.forgetMonths->setSuffix(QStringLiteral(" months"));
    m_form.forgetMonths->setAccessibleName(QStringLiteral("Months kept"));
    const int months = m_context.settings.value(SettingKeys::journalForgetMonths());
    m_form.forgetOn->setChecked(months > 0);
    m_form.forgetMonths->setValue(months > 0 ? months : 12);
    m_form.forgetMonths->setEnabled(months > 0);
    bottom->addWidget(m_form.forgetOn);
    bottom->addWidget(m_form.forgetMonths);
    bottom->addStretch();
    m_form.exportCsv = new QPushButton(QStringLiteral("E&xport CSV..."), client);
    m_form.exportCsv->setObjectName(QStringLiteral("exportCsv"));
    m_form.exportChart = new QPushButton(QStringLiteral("Export c&hart..."), client);
    m_form.exportChart->setObjectName(QStringLiteral("exportChart"));
    m_form.closeJournal = new QPushButton(QStringLiteral("&Close"), client);
    m_form.closeJournal->setObjectName(QStringLiteral("closeJournal"));
    bottom->addWidget(m_form.exportCsv);
    bottom->addWidget(m_form.exportChart);
    bottom->addWidget(m_form.closeJournal);
    layout->addLayout(bottom);

    const QDate now = today();
    m_form.spanTo->setDate(now);
    m_form.spanFrom->setDate(now.addDays(-6));
    m_form.shownDay->setDate(now);
    m_form.spanFrom->setEnabled(false);
    m_form.spanTo->setEnabled(false);

    connect(m_form.spanChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_form.spanFrom->setEnabled(index == ChosenSpan);
        m_form.spanTo->setEnabled(index == ChosenSpan);
        reload();
    });
    connect(m_form.spanFrom, &QDateEdit::dateChanged, this, [this] {
        if (m_form.spanChoice->currentIndex() == ChosenSpan)
            reload();
    });
    connect(m_form.spanTo, &QDateEdit::dateChanged, this, [this] {
        if (m_form.spanChoice->currentIndex() == ChosenSpan)
            reload();
    });
    connect(m_form.shownDay, &QDateEdit::dateChanged, this, &JournalWindow::showDay);
    connect(m_form.chart, &JournalChart::dayPicked, m_form.shownDay, &QDateEdit::setDate);
    connect(m_form.forgetOn, &QCheckBox::toggled, this, &JournalWindow::forgetChanged);
    connect(m_form.forgetMonths, &QSpinBox::editingFinished, this, &JournalWindow::forgetChanged);
    connect(m_form.exportCsv, &QPushButton::clicked, this, &JournalWindow::exportCsv);
    connect(m_form.exportChart, &QPushButton::clicked, this, &JournalWindow::exportChart);
    connect(m_form.closeJournal, &QPushButton::clicked, this, &QWidget::close);
    connect(m_form.heardEarlier, &QPushButton::clicked, this, [this] { turnHeardPage(-1); });
    connect(m_form.heardLater, &QPushButton::clicked, this, [this] { turnHeardPage(1); });
    resize(980, 720);
}

QDate JournalWindow::today() const
{
    return m_context.time.now().toTimeZone(m_keeper.zone()).date();
}

std::pair<QDate, QDate> JournalWindow::span() const
{
    const QDate now = today();
    switch (m_form.spanChoice->currentIndex()) {
    case LastWeek:
        return {now.addDays(-6), now};
    case LastMonth:
        return {now.addDays(-29), now};
    default:
        break;
    }
    QDate from = m_form.spanFrom->date();
    QDate to = m_form.spanTo->date();
    if (to < from)
        std::swap(from, to);
    // A chart of more days than a year shows nothing anyone could read.
    if (from.daysTo(to) >= LongestSpanDays)
        from = to.addDays(-(LongestSpanDays - 1));
    return {from, to};
}

bool JournalWindow::readable()
{
    if (m_db.isOpen())
        return true;
    const JournalDatabase::Outcome outcome = m_db.openForReading();
    if (outcome.ok())
        return true;
    m_form.status->setText(QFileInfo::exists(m_writer.path())
                               ? QStringLiteral("The journal cannot be read now: ") + outcome.detail
                               : QStringLiteral("Nothing has been played since the journal "
                                                "began. Play a phrase and it shows here."));
    m_form.status->show();
    return false;
}

QList<Journal::Stretch> JournalWindow::withSounding(QList<Journal::Stretch> stretches, qint64 from,
                                                    qint64 to) const
{
    // What sounds now has gone further than its last minute mark on disk.
    const std::optional<Journal::Stretch> now = m_keeper.sounding();
    if (!now)
        return stretches;
    for (Journal::Stretch& s : stretches) {
        if (s.open && s.startMs == now->startMs) {
            s.endMs = now->endMs;
            return stretches;
        }
    }
    if (now->startMs < to && now->endMs > from)
        stretches.append(*now);
    return stretches;
}

void JournalWindow::reload()
{
    const auto [first, last] = span();
    m_days.clear();
    if (readable()) {
        const qint64 from = JournalDays::bounds(first, m_keeper.zone()).first;
        const qint64 to = JournalDays::bounds(last, m_keeper.zone()).second;
        const QList<Journal::Stretch> stretches = withSounding(m_db.stretches(from, to), from, to);
        if (!m_db.lastProblem().ok()) {
            m_form.status->setText(QStringLiteral("The journal cannot be read now: ") +
                                   m_db.lastProblem().detail);
            m_form.status->show();
        } else {
            m_form.status->hide();
        }
        m_days = JournalDays::minutesPerDay(stretches, first, last, m_keeper.zone());
        // A journal from before listening has no attempts to read until the
        // writer brings it up to date: that is no trouble to tell.
        m_days = JournalDays::withAttempts(m_days, m_db.heardAttempts(from, to), m_keeper.zone());
    } else {
        m_days = JournalDays::minutesPerDay({}, first, last, m_keeper.zone());
    }
    m_form.chart->showDays(m_days);
    showTotals();
    showDay();
}

void JournalWindow::showTotals()
{
    const QMap<QString, double> totals = JournalDays::totals(m_days);
    const QStringList names = JournalDays::phrases(m_days);
    m_form.totalsTable->setRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < names.size(); ++row) {
        auto* name = cell(names[row]);
        name->setData(Qt::DecorationRole, JournalChart::colourOf(names[row]));
        m_form.totalsTable->setItem(row, 0, name);
        m_form.totalsTable->setItem(row, 1,
                                    cell(QString::number(totals.value(names[row]), 'f', 1)));
    }
}

void JournalWindow::showDay()
{
    QTableWidget* table = m_form.dayTable;
    table->setRowCount(0);
    const auto [from, to] = JournalDays::bounds(m_form.shownDay->date(), m_keeper.zone());
    showHeard();
    if (!m_db.isOpen())
        return;
    const QList<Journal::Stretch> stretches = withSounding(m_db.stretches(from, to), from, to);
    const QList<Journal::MissedLesson> missed = m_db.missedLessons(from, to);
    struct Row {
        qint64 at;
        QStringList texts;
        bool missed;
    };
    QList<Row> rows;
    for (const Journal::Stretch& s : stretches) {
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
    for (const Journal::MissedLesson& m : missed) {
        rows.append({m.startMs,
                     {clockTime(m.startMs, m.utcOffsetSecs), clockTime(m.endMs, m.utcOffsetSecs),
                      QString(), m.phrase, Journal::label(Journal::Source::Lesson),
                      QStringLiteral("Missed: ") + Journal::label(m.why), QString()},
                     true});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.at < b.at; });
    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].texts.size(); ++c) {
            auto* item = cell(rows[r].texts[c]);
            if (rows[r].missed) {
                item->setBackground(missedColour());
                item->setForeground(QColor(120, 0, 0));
            }
            table->setItem(r, c, item);
        }
    }
}

void JournalWindow::turnHeardPage(int step)
{
    m_heardPage += step;
    showHeard();
}

void JournalWindow::showHeard()
{
    QTableWidget* table = m_form.heardTable;
    const QDate day = m_form.shownDay->date();
    const auto [from, to] = JournalDays::bounds(day, m_keeper.zone());
    const QList<Journal::HeardAttempt> all =
        m_db.isOpen() ? m_db.heardAttempts(from, to) : QList<Journal::HeardAttempt>{};
    m_form.dayTabs->setTabText(m_form.dayTabs->indexOf(m_form.heardPages->parentWidget()),
                               QStringLiteral("&Heard (%1)").arg(all.size()));
    // Another day begins at its first page; the same day read again keeps
    // the page it was on.
    if (day != std::exchange(m_heardDay, day))
        m_heardPage = 0;
    const int pages = std::max<int>(1, (all.size() + HeardPerPage - 1) / HeardPerPage);
    m_heardPage = std::clamp(m_heardPage, 0, pages - 1);
    const qsizetype first = qsizetype(m_heardPage) * HeardPerPage;
    const QList<Journal::HeardAttempt> heard = all.mid(first, HeardPerPage);
    m_form.heardPages->setVisible(pages > 1);
    m_form.heardShown->setText(
        QStringLiteral("%1 to %2 of %3").arg(first + 1).arg(first + heard.size()).arg(all.size()));
    m_form.heardEarlier->setEnabled(m_heardPage > 0);
    m_form.heardLater->setEnabled(m_heardPage < pages - 1);
    table->setRowCount(0);
    table->setRowCount(static_cast<int>(heard.size()));
    const QColor gone = palette().color(QPalette::Disabled, QPalette::Text);
    const QIcon playIcon = style()->standardIcon(QStyle::SP_MediaPlay);
    for (int r = 0; r < heard.size(); ++r) {
        const Journal::HeardAttempt& h = heard[r];
        const bool there = QFileInfo(h.clip).isFile();
        const QStringList texts{clockTime(h.startMs, h.utcOffsetSecs),
                                QString::number(h.lengthMs / 1000.0, 'f', 1),
                                h.phrase.isEmpty() ? JournalChart::unknownPhrase() : h.phrase,
                                QStringLiteral("%1 %").arg(qRound(h.score * 100))};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = cell(texts[c]);
            if (c == HeardLike && !h.phrase.isEmpty())
                item->setData(Qt::DecorationRole, JournalChart::colourOf(h.phrase));
            if (c == HeardLength || c == HeardScore)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (!there) {
                item->setForeground(gone);
                item->setToolTip(QStringLiteral("The clip is no longer on the disk."));
            }
            table->setItem(r, c, item);
        }

        auto* play = new QToolButton(table);
        play->setObjectName(QStringLiteral("playHeard"));
        play->setIcon(playIcon);
        play->setAccessibleName(QStringLiteral("Play the clip"));
        play->setToolTip(there ? QStringLiteral("Play the clip")
                               : QStringLiteral("The clip is no longer on the disk."));
        play->setEnabled(there);
        play->setAutoRaise(true);
        connect(play, &QToolButton::clicked, this, [this, h] { playHeard(h); });
        table->setCellWidget(r, HeardPlay, play);

        auto* star = new QToolButton(table);
        star->setObjectName(QStringLiteral("starHeard"));
        star->setCheckable(true);
        star->setChecked(h.starred);
        star->setText(h.starred ? QStringLiteral("\u2605") : QStringLiteral("\u2606"));
        star->setAccessibleName(QStringLiteral("Keep the clip"));
        star->setToolTip(QStringLiteral("A starred clip is kept when room is made for new ones."));
        star->setAutoRaise(true);
        connect(star, &QToolButton::toggled, this, [this, star, id = h.id](bool on) {
            star->setText(on ? QStringLiteral("\u2605") : QStringLiteral("\u2606"));
            m_writer.setStarred(id, on);
        });
        table->setCellWidget(r, HeardStar, star);

        auto* remove = new QToolButton(table);
        remove->setObjectName(QStringLiteral("deleteHeard"));
        remove->setText(QStringLiteral("Delete"));
        remove->setAccessibleName(QStringLiteral("Delete the attempt and its clip"));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, h] { deleteHeard(h); });
        table->setCellWidget(r, HeardDelete, remove);
    }
}

void JournalWindow::playHeard(const Journal::HeardAttempt& heard)
{
    // The sound plays one thing at a time: a clip replaces the one before.
    m_playing = heard.clip;
    if (!m_context.audio.sound().play(heard.clip, false)) {
        m_playing.clear();
        m_context.dialogs.message(this, QStringLiteral("Parlavo!"),
                                  QStringLiteral("The clip could not be played: ") + heard.clip,
                                  MessageStyle::Critical);
        return;
    }
    // The clip keeps the quarter second before the attempt.
    emit clipPlayed(heard.lengthMs + 250);
}

void JournalWindow::deleteHeard(const Journal::HeardAttempt& heard)
{
    const QString text =
        QStringLiteral("Do you want to delete the attempt heard at %1 and its clip?")
            .arg(clockTime(heard.startMs, heard.utcOffsetSecs));
    if (m_context.dialogs.message(this, QStringLiteral("Parlavo!"), text,
                                  MessageStyle::YesNoQuestionDefaultNo) != Answer::Yes)
        return;
    if (m_playing == heard.clip) {
        m_context.audio.sound().stop();
        m_playing.clear();
    }
    m_writer.removeHeard(heard.id, heard.clip);
}

void JournalWindow::forgetChanged()
{
    const bool on = m_form.forgetOn->isChecked();
    m_form.forgetMonths->setEnabled(on);
    const int months = on ? m_form.forgetMonths->value() : 0;
    if (m_context.settings.value(SettingKeys::journalForgetMonths()) == months)
        return;
    if (!m_context.settings.setValue(SettingKeys::journalForgetMonths(), months)) {
        m_context.dialogs.message(this, QStringLiteral("Parlavo!"),
                                  QStringLiteral("The setting could not be saved."),
                                  MessageStyle::Critical);
        return;
    }
    if (months > 0)
        m_writer.forgetBefore(m_context.time.now().addMonths(-months).toMSecsSinceEpoch());
}

namespace {

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool writeWhole(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && write(file) && file.commit();
}

} // namespace

bool JournalWindow::exportCsv()
{
    const auto [first, last] = span();
    const QString suggested =
        documentsFolder() + QStringLiteral("/parlavo-journal-%1-%2.csv")
                                .arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate));
    const QString path = m_context.dialogs.saveFile(QStringLiteral("Export the journal"),
                                                    QStringLiteral("CSV files (*.csv)"), suggested);
    if (path.isEmpty())
        return false;
    QList<Journal::Stretch> stretches;
    QList<Journal::MissedLesson> missed;
    QList<Journal::HeardAttempt> heard;
    if (readable()) {
        const qint64 from = JournalDays::bounds(first, m_keeper.zone()).first;
        const qint64 to = JournalDays::bounds(last, m_keeper.zone()).second;
        stretches = withSounding(m_db.stretches(from, to), from, to);
        missed = m_db.missedLessons(from, to);
        heard = m_db.heardAttempts(from, to);
    }
    const QByteArray csv = JournalCsv::document(stretches, missed, heard);
    if (!writeWhole(path, [&](QIODevice& d) { return d.write(csv) == csv.size(); })) {
        m_context.dialogs.message(this, QStringLiteral("Parlavo!"),
                                  QStringLiteral("The journal could not be written to ") + path,
                                  MessageStyle::Critical);
        return false;
    }
    return true;
}

bool JournalWindow::exportChart()
{
    const auto [first, last] = span();
    const QString suggested =
        documentsFolder() + QStringLiteral("/parlavo-journal-%1-%2.png")
                                .arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate));
    const QString path = m_context.dialogs.saveFile(
        QStringLiteral("Export the chart"), QStringLiteral("PNG pictures (*.png)"), suggested);
    if (path.isEmpty())
        return false;
    const QPixmap picture = m_form.chart->grab();
    if (!writeWhole(path, [&](QIODevice& d) { return picture.save(&d, "PNG"); })) {
        m_context.dialogs.message(this, QStringLiteral("Parlavo!"),
                                  QStringLiteral("The chart could not be written to ") + path,
                                  MessageStyle::Critical);
        return false;
    }
    return true;
}
