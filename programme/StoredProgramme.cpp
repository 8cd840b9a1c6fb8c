// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoredProgramme.h"

#include "PhraseSlots.h"
#include "SettingKeys.h"
#include "SettingsBatch.h"
#include "SettingsStore.h"

#include <QRegularExpression>

namespace StoredProgramme {

int leadingNumber(const QString& text)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*([-+]?\\d+)"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qlonglong value = match.captured(1).toLongLong(&ok);
    if (!ok) // more digits than any bar holds
        return match.captured(1).startsWith(QLatin1Char('-')) ? -1'000'000 : 1'000'000;
    return static_cast<int>(std::clamp<qlonglong>(value, -1'000'000, 1'000'000));
}

Times readTimes(const SettingsStore& settings)
{
    return {leadingNumber(settings.read(SettingKeys::playMinutes())),
            leadingNumber(settings.read(SettingKeys::silenceMinutes())),
            leadingNumber(settings.read(SettingKeys::cycleCount()))};
}

QStringList readBorneEntries(const SettingsStore& settings, int cycles)
{
    QStringList entries;
    for (int i = 0; i <= cycles; ++i) {
        // A missing entry reads as the first shipped phrase.
        const QString entry = settings.read(SettingKeys::playItem(i), QStringLiteral("Hello"));
        if (PhraseSlots::lookup(settings, entry))
            entries.append(entry);
    }
    return entries;
}

QStringList readRawEntries(const SettingsStore& settings, int cycles)
{
    QStringList entries;
    for (int i = 0; i <= cycles; ++i)
        entries.append(settings.read(SettingKeys::playItem(i)));
    return entries;
}

bool store(SettingsStore& settings, int play, int silence, int cycles, const QStringList& entries)
{
    SettingsBatch batch;
    batch.removeSection(SettingKeys::programmeSection())
        .set(SettingKeys::playMinutes(), QString::number(play))
        .set(SettingKeys::silenceMinutes(), QString::number(silence))
        .set(SettingKeys::cycleCount(), QString::number(cycles));
    for (int i = 0; i < entries.size(); ++i)
        batch.set(SettingKeys::playItem(i), entries.at(i));
    return settings.apply(batch);
}

} // namespace StoredProgramme
