// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QSqlError;

// What went wrong with the journal's file, by the kinds its owner tells
// apart.
enum class JournalProblem { None, CannotOpen, ReadOnly, Full, Locked, Corrupt, Newer, Failed };

struct JournalOutcome {
    JournalProblem problem = JournalProblem::None;
    QString detail;
    // Set when a damaged file was moved aside and a new journal begun.
    QString keptCopy;
    bool ok() const { return problem == JournalProblem::None; }

    // The kind of trouble SQLite's driver reports.
    static JournalOutcome of(const QSqlError& error);
};
