// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramData.h"

#include "PhraseSlots.h"
#include "SettingKeys.h"
#include "SettingsBatch.h"
#include "SettingsStore.h"

namespace ProgramData {

namespace {
// Only the key is matched against the loudness keys, because the caller passes only the loudness
// and limit sections; in limit, only day and used count.
bool isData(const QString& section, const QString& key)
{
    if (section == QLatin1String("limit"))
        return key == QLatin1String("day") || key == QLatin1String("used");
    for (int slot = 1; slot <= PhraseSlots::Count; ++slot) {
        if (key == SettingKeys::loudnessFile(slot).key ||
            key == SettingKeys::loudnessMeasure(slot).key)
            return true;
    }
    return false;
}
} // namespace

QString pathIn(const QString& programDir)
{
    return programDir + QStringLiteral("/data.ini");
}

bool moveOutOfSettings(SettingsStore& settings, SettingsStore& data)
{
    SettingsBatch into;
    SettingsBatch outOf;
    // Only these two sections are scanned, so other settings are never moved.
    for (const QString& section : {QStringLiteral("loudness"), QStringLiteral("limit")}) {
        for (const auto& [key, value] : settings.entries(section)) {
            if (isData(section, key)) {
                into.set(section, key, value);
                outOf.remove(section, key);
            }
        }
    }
    // With nothing to move, neither file is touched. The data is applied first; the settings lose
    // the keys only when that succeeded.
    return outOf.isEmpty() || (data.apply(into) && settings.apply(outOf));
}

} // namespace ProgramData
