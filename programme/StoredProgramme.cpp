// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoredProgramme.h"

#include "PhraseSlots.h"
#include "SettingKeys.h"
#include "SettingsBatch.h"
#include "SettingsStore.h"

namespace StoredProgramme {

Times readTimes(const SettingsStore& settings)
{
    // The values come back in the order of Times' fields: play, silence, cycles.
    return {settings.value(SettingKeys::playMinutes()),
            settings.value(SettingKeys::silenceMinutes()),
            settings.value(SettingKeys::cycleCount())};
}

QStringList readBorneEntries(const SettingsStore& settings, int cycles)
{
    QStringList entries;
    // The bound is inclusive, so cycles 3 reads keys 0 to 3. The result can hold fewer entries
    // when some are not borne by a slot.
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
    // This always gives cycles + 1 entries, in key order, and none are dropped.
    for (int i = 0; i <= cycles; ++i)
        entries.append(settings.read(SettingKeys::playItem(i)));
    return entries;
}

bool store(SettingsStore& settings, int play, int silence, int cycles, const QStringList& entries)
{
    SettingsBatch batch;
    // Removing the section first clears the entries of an earlier, longer programme. The removal
    // and the new values go out together in one apply.
    batch.removeSection(SettingKeys::programmeSection())
        .set(SettingKeys::playMinutes(), play)
        .set(SettingKeys::silenceMinutes(), silence)
        .set(SettingKeys::cycleCount(), cycles);
    for (int i = 0; i < entries.size(); ++i)
        batch.set(SettingKeys::playItem(i), entries.at(i));
    // Whether the write succeeded is passed on to the caller.
    return settings.apply(batch);
}

} // namespace StoredProgramme
