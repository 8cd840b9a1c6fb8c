// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class SettingsBatch;
class SettingsStore;

// The eight numbered phrase slots, each a name and a wave-file path
// (SettingKeys::slotName and slotFile).
namespace PhraseSlots {

constexpr int Count = 8;

// 1 to 8: the one place a slot number is checked.
constexpr bool isSlot(int slot)
{
    return slot >= 1 && slot <= Count;
}

QString defaultName(int slot);

// The program directory joined to name + ".wav" with exactly one separator.
QString defaultFilePath(const QString& programDir, const QString& name);

QString name(const SettingsStore& settings, int slot);
QString file(const SettingsStore& settings, int slot);

// Name and file together, in one change of the settings file.
bool write(SettingsStore& settings, int slot, const QString& name, const QString& file);

// The lowest slot whose stored name equals text exactly.
std::optional<int> lookup(const SettingsStore& settings, const QString& text);

// Adds to the batch, for each slot with no file, the default path of the
// name shown for it (shownNames[0] is slot 1's); a slot whose file is set is
// left alone even if the file has gone.
void fillMissingFiles(SettingsBatch& batch, const SettingsStore& settings,
                      const QString& programDir, const QStringList& shownNames);

} // namespace PhraseSlots
