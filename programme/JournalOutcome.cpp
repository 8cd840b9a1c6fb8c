// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalOutcome.h"

#include <QSqlError>

namespace {

// SQLite's primary result codes, as the driver reports them.
enum SqliteCode {
    Busy = 5,
    Locked = 6,
    ReadOnly = 8,
    IoError = 10,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    NotADatabase = 26,
};

} // namespace

JournalOutcome JournalOutcome::of(const QSqlError& error)
{
    JournalOutcome outcome;
    // The driver's text is kept whatever the kind, as the outcome's detail.
    outcome.detail = error.text();
    // The native code is text. An empty or non-numeric one reads as 0, which matches no case and
    // counts as Failed, as any other unlisted code does.
    switch (error.nativeErrorCode().toInt()) {
    // Busy and Locked both mean another connection holds the file, so both are told as Locked.
    case Busy:
    case Locked:
        outcome.problem = JournalProblem::Locked;
        break;
    case ReadOnly:
        outcome.problem = JournalProblem::ReadOnly;
        break;
    case Full:
        outcome.problem = JournalProblem::Full;
        break;
    case Corrupt:
    case NotADatabase:
        outcome.problem = JournalProblem::Corrupt;
        break;
    case CantOpen:
        outcome.problem = JournalProblem::CannotOpen;
        break;
    default:
        outcome.problem = JournalProblem::Failed;
        break;
    }
    return outcome;
}
