// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalOutcome.h"

#include <QString>

class QDateTime;
class QSqlDatabase;

// What a journal left by an earlier run needs before it is written again: a
// check that it is whole, the current tables, the stretches a crash left
// open closed; and a damaged file moved out of the way.
namespace JournalRecovery {

// Puts the open file in write-ahead mode, checks it, brings it up to date
// and ends at their last minute mark the stretches a crash or kill left
// open. A damaged file is told as Corrupt.
JournalOutcome prepareForWriting(QSqlDatabase& db);

// Renames the file, with its write-ahead log and index, to its bad copy's
// name; false, with nothing moved, when that cannot be done.
bool moveAside(const QString& path, QString* keptCopy);

// "<path>.bad-<yyyyMMdd-HHmmss>" for a damaged file found at `when`.
QString badCopyPath(const QString& path, const QDateTime& when);

} // namespace JournalRecovery
