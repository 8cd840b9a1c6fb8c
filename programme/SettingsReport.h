// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class SettingsStore;

// The lines of the settings file that are not read as they stand: lesson
// rows left out and values read as something else. The program tells them
// once a run, in one box, when its windows are up.
namespace SettingsReport {

// A line as a report quotes it: at most its first 80 characters, and "…"
// where it goes on. A line of megabytes costs no more than a short one.
QString quoted(const QString& line);
// The file's line "key=value", quoted so, without building the whole of it.
QString quoted(const QString& key, const QString& value);

// Each value not read as it stands, as "[listen] clipsmb=2GB is read as 1024".
QStringList valuesNotAsWritten(const SettingsStore& settings);

// The lines one after another, at most a screenful of them.
QString listed(const QStringList& lines, const QString& separator);

// The box's text; empty when there is nothing to tell.
QString text(const QStringList& skippedLessonRows, const QStringList& values);

} // namespace SettingsReport
