// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalEntry.h"

#include <QByteArray>
#include <QList>

// The journal as comma-separated values for a spreadsheet: UTF-8, one line
// a stretch, missed lesson or attempt heard, earliest first, CRLF line ends
// and quoting as RFC 4180 has them. Times are local, with the offset they
// had. An attempt's file is its clip, its phrase the one it is most like
// (empty: like none), its score in a column of its own.
namespace JournalCsv {

QByteArray document(const QList<Journal::Stretch>& stretches,
                    const QList<Journal::MissedLesson>& missed,
                    const QList<Journal::HeardAttempt>& heard = {});

// One field, quoted when it holds a comma, a quote or a line break.
QString field(const QString& text);

// A text that came from the owner or the disk (a phrase's name, a file's
// path), made inert: a spreadsheet takes a field that begins with "=", "+",
// "-", "@", a tab or a carriage return for a formula and runs it, so such a
// text gets a "'" before it. The columns of numbers are the program's own
// and never pass through here: a negative number stays a number.
QString inert(const QString& text);

// "2026-03-29T09:30:00+02:00"
QString localTime(qint64 ms, int utcOffsetSecs);

} // namespace JournalCsv
