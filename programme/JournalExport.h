// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalEntry.h"

#include <QDate>
#include <QList>
#include <utility>

struct AppContext;
class QWidget;

// The journal window's two exports: the span's entries as CSV and the chart
// as a PNG picture. Each asks where, offering the documents folder and a
// name with the span's days, then writes the whole file or nothing.
class JournalExport {
public:
    using Span = std::pair<QDate, QDate>;

    JournalExport(AppContext& context, QWidget* window) : m_context(context), m_window(window) {}

    // False when cancelled or not written (with a message).
    bool csv(Span span, const QList<Journal::Stretch>& stretches,
             const QList<Journal::MissedLesson>& missed, const QList<Journal::HeardAttempt>& heard);
    bool picture(Span span, QWidget* chart);

private:
    AppContext& m_context;
    QWidget* m_window;
};
