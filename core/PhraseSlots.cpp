// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhraseSlots.h"

#include "SettingKeys.h"
#include "SettingsBatch.h"
#include "SettingsStore.h"

#include <array>

namespace PhraseSlots {

// Slot n takes names[n-1]; a slot outside 1 to 8 gets an empty name.
QString defaultName(int slot)
{
    static const std::array<const char*, Count> names = {
        "Hello",        "Here Kitty Kitty", "Hey Cutie", "Pretty Bird",
        "Wolf Whistle", "Charge Whistle",   "Rooster",   "Go ahead Punk, Make my Day"};
    if (!isSlot(slot))
        return {};
    return QString::fromLatin1(names[slot - 1]);
}

// For example, "/x" or "/x/" with "Rooster" gives "/x/Rooster.wav".
QString defaultFilePath(const QString& programDir, const QString& name)
{
    QString path = programDir;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + name + QStringLiteral(".wav");
}

QString name(const SettingsStore& settings, int slot)
{
    return settings.read(SettingKeys::slotName(slot));
}

QString file(const SettingsStore& settings, int slot)
{
    return settings.read(SettingKeys::slotFile(slot));
}

// Both keys go through one batch and one apply, so a reader never sees a new name with an old
// file.
bool write(SettingsStore& settings, int slot, const QString& name, const QString& file)
{
    return settings.apply(SettingsBatch()
                              .set(SettingKeys::slotName(slot), name)
                              .set(SettingKeys::slotFile(slot), file));
}

// The walk goes upward from slot 1, so duplicate names resolve to the lowest slot. The comparison
// is exact and case-sensitive.
std::optional<int> lookup(const SettingsStore& settings, const QString& text)
{
    for (int slot = 1; slot <= Count; ++slot) {
        if (name(settings, slot) == text)
            return slot;
    }
    return std::nullopt;
}

// The walk stops at the shorter of Count and shownNames, so slots beyond the given names stay
// untouched. Nothing is written here; the caller applies the batch.
void fillMissingFiles(SettingsBatch& batch, const SettingsStore& settings,
                      const QString& programDir, const QStringList& shownNames)
{
    for (int slot = 1; slot <= Count && slot <= shownNames.size(); ++slot) {
        if (file(settings, slot).isEmpty())
            batch.set(SettingKeys::slotFile(slot),
                      defaultFilePath(programDir, shownNames[slot - 1]));
    }
}

} // namespace PhraseSlots
