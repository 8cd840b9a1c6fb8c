// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Lesson.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class SettingsBatch;
class SettingsStore;

// The lesson timetable as the settings file holds it: section "lessons",
// keys "lesson1" ... "lesson20", each a row such as
// "on|1111100|07:30|15|3|1000" (switched on, Monday to Friday, at 07:30, for
// 15 minutes, slot 3, 1 s pause; "list" in place of the slot plays the
// programme's play list in turn).
namespace LessonTimetable {

QString section();

struct Read {
    QList<Lesson> lessons;
    // The rows that could not be read, or lie past the last row, as the file
    // has them ("lesson4=25:61|...", quoted by their start): skipped, the
    // rest kept.
    QStringList skipped;
};
Read read(const SettingsStore& settings);

// The whole timetable replaces the stored one in one write.
SettingsBatch write(const QList<Lesson>& lessons);

QString toText(const Lesson& lesson);
std::optional<Lesson> fromText(const QString& text);

} // namespace LessonTimetable
