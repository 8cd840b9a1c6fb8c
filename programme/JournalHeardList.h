// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalEntry.h"
#include "JournalForm.h"

#include <QDate>
#include <QList>
#include <QObject>

class QWidget;

// The "Heard" tab: a day's attempts a page at a time, each row with its
// buttons to play its clip, keep it and delete it.
class JournalHeardList : public QObject {
    Q_OBJECT
public:
    // A busy day's attempts this many at a time: a radio in the room is
    // heard thousands of times a day, and a row's buttons are widgets of
    // their own.
    static constexpr int PerPage = 100;

    JournalHeardList(const JournalForm& form, QWidget* window);

    // Another day begins at its first page; the same day shown again keeps
    // the page it was on. A day chosen counts as shown, though its
    // attempts are still being read.
    void chooseDay(QDate day);
    void show(QDate day, const QList<Journal::HeardAttempt>& attempts);

signals:
    void playAsked(const Journal::HeardAttempt& heard);
    void starToggled(qint64 id, bool starred);
    void deleteAsked(const Journal::HeardAttempt& heard);

private:
    void turnPage(int step);
    void showPage();

    const JournalForm& m_form;
    QWidget* m_window;
    QList<Journal::HeardAttempt> m_attempts;
    QDate m_day;
    int m_page = 0;
};
