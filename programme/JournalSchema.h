// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalOutcome.h"

class QSqlDatabase;

// The journal's tables, and how a file of any earlier version is brought up
// to this one.
namespace JournalSchema {

constexpr int Version = 2;

// Brings the file to Version, each step in a transaction of its own; a file
// of a newer version is left alone.
JournalOutcome migrate(QSqlDatabase& db);

} // namespace JournalSchema
