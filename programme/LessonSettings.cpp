// SPDX-License-Identifier: GPL-3.0-or-later
#include "LessonSettings.h"

#include "SettingsBatch.h"
#include "SettingsStore.h"

#include <optional>

namespace {

const QString Quiet = QStringLiteral("quiet");
const QString Limit = QStringLiteral("limit");
const QString TimeFormat = QStringLiteral("HH:mm");
const QString EndOfDay = QStringLiteral("24:00");

// "24:00" is the end of the day: midnight, as the day's end.
struct QuietTime {
    QTime time;
    bool endOfDay = false;
};

// "24:00" is not a valid QTime, so it is matched before parsing and becomes midnight flagged as
// the day's end. Text that does not parse, such as "25:00", gives nothing, so the caller keeps its
// default.
std::optional<QuietTime> quietTime(const QString& text)
{
    if (text == EndOfDay)
        return QuietTime{QTime(0, 0), true};
    const QTime time = QTime::fromString(text, TimeFormat);
    if (!time.isValid())
        return std::nullopt;
    return QuietTime{time, false};
}

} // namespace

namespace LessonSettings {

QuietHours readQuietHours(const SettingsStore& settings)
{
    QuietHours quiet;
    // Only exactly "1" turns the quiet hours on; any other text, or none, leaves them off.
    quiet.on = settings.read(Quiet, QStringLiteral("on")) == QLatin1String("1");
    // Quiet hours that begin at the end of the day begin at midnight.
    if (const auto from = quietTime(settings.read(Quiet, QStringLiteral("from"))))
        quiet.from = from->time;
    // The end keeps the end-of-day flag, so that "24:00" and "00:00" stay apart; the start drops
    // it.
    if (const auto to = quietTime(settings.read(Quiet, QStringLiteral("to")))) {
        quiet.to = to->time;
        quiet.toEndOfDay = to->endOfDay;
    }
    return quiet;
}

DailyLimit readDailyLimit(const SettingsStore& settings)
{
    DailyLimit limit;
    limit.on = settings.read(Limit, QStringLiteral("on")) == QLatin1String("1");
    limit.minutes = settings.value(limitMinutes());
    return limit;
}

void addTo(SettingsBatch& batch, const QuietHours& quiet, const DailyLimit& limit)
{
    // Written as "1" or "0", the two values the readers expect, where only "1" reads as on.
    batch.set(Quiet, QStringLiteral("on"), quiet.on ? QStringLiteral("1") : QStringLiteral("0"));
    batch.set(Quiet, QStringLiteral("from"), quiet.from.toString(TimeFormat));
    batch.set(Quiet, QStringLiteral("to"), quiet.endText());
    batch.set(Limit, QStringLiteral("on"), limit.on ? QStringLiteral("1") : QStringLiteral("0"));
    batch.set(limitMinutes(), limit.minutes);
}

// This accepts exactly the text that readQuietHours would take as a time, "24:00" included.
bool isQuietTime(const QString& text)
{
    return quietTime(text).has_value();
}

NumberKey limitMinutes()
{
    return numberKey(Limit, QStringLiteral("minutes"),
                     {DailyLimit::MinMinutes, DailyLimit::MaxMinutes, DailyLimit::MinMinutes,
                      DailyLimit::MaxMinutes, DailyLimit().minutes});
}

NumberKey limitUsedSeconds()
{
    // The seconds used in one wall-clock day can reach 25 hours, because the day on which the
    // clocks go back lasts that long.
    constexpr int LongestDaySecs = 25 * 3600;
    return numberKey(Limit, QStringLiteral("used"),
                     {0, NumberRule::AnyHighest, 0, LongestDaySecs, 0});
}

QList<NumberKey> numbers()
{
    return {limitMinutes(), limitUsedSeconds()};
}

} // namespace LessonSettings
