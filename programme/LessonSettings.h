// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "QuietHours.h"
#include "SettingKeys.h"

#include <QList>

class SettingsBatch;
class SettingsStore;

// The daily limit: at most `minutes` of sound a day, counted over every kind
// of play. Off by default.
struct DailyLimit {
    static constexpr int MinMinutes = 1;
    static constexpr int MaxMinutes = 600;
    bool on = false;
    int minutes = 120;
    bool operator==(const DailyLimit&) const = default;
};

// The quiet hours and the daily limit as the settings file holds them:
// sections "quiet" (on, from, to as HH:MM, "24:00" the end of the day) and
// "limit" (on, minutes). A value that cannot be read is its default.
namespace LessonSettings {

QuietHours readQuietHours(const SettingsStore& settings);
DailyLimit readDailyLimit(const SettingsStore& settings);
void addTo(SettingsBatch& batch, const QuietHours& quiet, const DailyLimit& limit);

// Whether the text is a time of the quiet hours.
bool isQuietTime(const QString& text);

// The daily limit's minutes: 0, which no one sets, is no number for it.
NumberKey limitMinutes();
// The seconds of sound on the day the limit last counted ("day"): no more
// than the longest day holds. Both are the program's data (ProgramData), in
// the section of the same name.
NumberKey limitUsedSeconds();
QList<NumberKey> numbers();

} // namespace LessonSettings
