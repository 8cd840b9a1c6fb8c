// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

class SettingsStore;

// The eight numbered phrase slots: a name (section "words") and a wave-file
// path (section "files"), both under the key "word" + slot number.
namespace PhraseSlots {

constexpr int Count = 8;

QString slotKey(int slot);
QString defaultName(int slot);

// The program directory joined to name + ".wav" with exactly one separator.
QString defaultFilePath(const QString& programDir, const QString& name);

QString name(const SettingsStore& settings, int slot);
QString file(const SettingsStore& settings, int slot);

// Name first, then file, as both importer and recorder store a phrase.
bool write(SettingsStore& settings, int slot, const QString& name, const QString& file);

// The lowest slot whose stored name equals text exactly.
std::optional<int> lookup(const SettingsStore& settings, const QString& text);

// A slot with no file gets the default path of the name shown for it;
// a slot whose file is set is left alone even if the file has gone.
void fillMissingFile(SettingsStore& settings, int slot, const QString& programDir,
                     const QString& shownName);

} // namespace PhraseSlots
