// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalHeardList.h"

#include "JournalChart.h"
#include "JournalTables.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <utility>

using JournalTables::cell;
using JournalTables::clockTime;

// The list is a child of `window` and is deleted with it; it keeps a reference to `form`, which
// must live as long.
JournalHeardList::JournalHeardList(const JournalForm& form, QWidget* window)
    : QObject(window), m_form(form), m_window(window)
{
    // Each button moves one page; showPage clamps the page, so a step past either end does no
    // harm.
    connect(m_form.heardEarlier, &QPushButton::clicked, this, [this] { turnPage(-1); });
    connect(m_form.heardLater, &QPushButton::clicked, this, [this] { turnPage(1); });
}

void JournalHeardList::chooseDay(QDate day)
{
    // std::exchange stores the new day and returns the old one, so only a change of day goes back
    // to the first page; showing the same day again keeps the page.
    if (day != std::exchange(m_day, day))
        m_page = 0;
}

void JournalHeardList::show(QDate day, const QList<Journal::HeardAttempt>& attempts)
{
    chooseDay(day);
    // The day's attempts are kept so that turning a page redraws without asking for them again.
    m_attempts = attempts;
    showPage();
}

void JournalHeardList::turnPage(int step)
{
    m_page += step;
    showPage();
}

void JournalHeardList::showPage()
{
    QTableWidget* table = m_form.heardTable;
    const QList<Journal::HeardAttempt>& all = m_attempts;
    // The tab shows the day's whole count, not only the page's.
    m_form.dayTabs->setTabText(m_form.dayTabs->indexOf(m_form.heardPages->parentWidget()),
                               QStringLiteral("&Heard (%1)").arg(all.size()));
    // Pages are rounded up, with a floor of one, so an empty day still has one page.
    const int pages = std::max<int>(1, (all.size() + PerPage - 1) / PerPage);
    // This also pulls back a page left past the end after the list shrinks.
    m_page = std::clamp(m_page, 0, pages - 1);
    const qsizetype first = qsizetype(m_page) * PerPage;
    const QList<Journal::HeardAttempt> heard = all.mid(first, PerPage);
    m_form.heardPages->setVisible(pages > 1);
    // An empty day reads "1 to 0 of 0", but the row is hidden then, since there is just one page.
    m_form.heardShown->setText(
        QStringLiteral("%1 to %2 of %3").arg(first + 1).arg(first + heard.size()).arg(all.size()));
    m_form.heardEarlier->setEnabled(m_page > 0);
    m_form.heardLater->setEnabled(m_page < pages - 1);
    // Going to zero rows first drops every old row and its cell widgets, so no buttons from the
    // earlier page stay behind.
    table->setRowCount(0);
    table->setRowCount(static_cast<int>(heard.size()));
    const QColor gone = m_window->palette().color(QPalette::Disabled, QPalette::Text);
    const QIcon playIcon = m_window->style()->standardIcon(QStyle::SP_MediaPlay);
    for (int r = 0; r < heard.size(); ++r) {
        const Journal::HeardAttempt& h = heard[r];
        // A missing clip greys the row's text and disables its play button.
        const bool there = QFileInfo(h.clip).isFile();
        const QStringList texts{clockTime(h.startMs, h.utcOffsetSecs),
                                QString::number(h.lengthMs / 1000.0, 'f', 1),
                                h.phrase.isEmpty() ? JournalChart::unknownPhrase() : h.phrase,
                                QStringLiteral("%1 %").arg(qRound(h.score * 100))};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = cell(texts[c]);
            if (c == JournalForm::HeardLike && !h.phrase.isEmpty())
                item->setData(Qt::DecorationRole, JournalChart::colourOf(h.phrase));
            if (c == JournalForm::HeardLength || c == JournalForm::HeardScore)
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
        // The lambda keeps its own copy of the attempt, so the signal stays valid after m_attempts
        // is replaced.
        connect(play, &QToolButton::clicked, this, [this, h] { emit playAsked(h); });
        table->setCellWidget(r, JournalForm::HeardPlay, play);

        auto* star = new QToolButton(table);
        star->setObjectName(QStringLiteral("starHeard"));
        star->setCheckable(true);
        star->setChecked(h.starred);
        // setChecked runs before the toggled connection exists, so setting the start state emits
        // nothing.
        star->setText(h.starred ? QStringLiteral("\u2605") : QStringLiteral("\u2606"));
        star->setAccessibleName(QStringLiteral("Keep the clip"));
        star->setToolTip(QStringLiteral("A starred clip is kept when room is made for new ones."));
        star->setAutoRaise(true);
        // Only the id is captured; the star's text follows the button at once, without a redraw.
        connect(star, &QToolButton::toggled, this, [this, star, id = h.id](bool on) {
            star->setText(on ? QStringLiteral("\u2605") : QStringLiteral("\u2606"));
            emit starToggled(id, on);
        });
        table->setCellWidget(r, JournalForm::HeardStar, star);

        auto* remove = new QToolButton(table);
        remove->setObjectName(QStringLiteral("deleteHeard"));
        remove->setText(QStringLiteral("Delete"));
        remove->setAccessibleName(QStringLiteral("Delete the attempt and its clip"));
        remove->setAutoRaise(true);
        // The row is removed only when show is called again.
        connect(remove, &QToolButton::clicked, this, [this, h] { emit deleteAsked(h); });
        table->setCellWidget(r, JournalForm::HeardDelete, remove);
    }
}
