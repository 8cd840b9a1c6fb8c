// SPDX-License-Identifier: GPL-3.0-or-later
#include "LessonSettings.h"

#include "SettingsBatch.h"
#include "SettingsStore.h"

namespace {

const QString Quiet = QStringLiteral("quiet");
const QString Limit = QStringLiteral("limit");
const QString TimeFormat = QStringLiteral("HH:mm");

QTime timeOr(const QString& text, QTime fallback)
{
    const QTime time = QTime::fromString(text, TimeFormat);
    return time.isValid() ? time : fallback;
}

} // namespace

namespace LessonSettings {

QuietHours readQuietHours(const SettingsStore& settings)
{
    QuietHours quiet;
    quiet.on = settings.read(Quiet, QStringLiteral("on")) == QLatin1String("1");
    quiet.from = timeOr(settings.read(Quiet, QStringLiteral("from")), quiet.from);
    quiet.to = timeOr(settings.read(Quiet, QStringLiteral("to")), quiet.to);
    return quiet;
}

DailyLimit readDailyLimit(const SettingsStore& settings)
{
    DailyLimit limit;
    limit.on = settings.read(Limit, QStringLiteral("on")) == QLatin1String("1");
    bool ok = false;
    const int minutes = settings.read(Limit, QStringLiteral("minutes")).toInt(&ok);
    if (ok && minutes >= DailyLimit::MinMinutes && minutes <= DailyLimit::MaxMinutes)
        limit.minutes = minutes;
    return limit;
}

void addTo(SettingsBatch& batch, const QuietHours& quiet, const DailyLimit& limit)
{
    batch.set(Quiet, QStringLiteral("on"), quiet.on ? QStringLiteral("1") : QStringLiteral("0"));
    batch.set(Quiet, QStringLiteral("from"), quiet.from.toString(TimeFormat));
    batch.set(Quiet, QStringLiteral("to"), quiet.to.toString(TimeFormat));
    batch.set(Limit, QStringLiteral("on"), limit.on ? QStringLiteral("1") : QStringLiteral("0"));
    batch.set(Limit, QStringLiteral("minutes"), QString::number(limit.minutes));
}

} // namespace LessonSettings
