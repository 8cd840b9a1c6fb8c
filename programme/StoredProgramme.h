// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class SettingsStore;

// The programme as the settings hold it: SettingKeys::programmeSection().
namespace StoredProgramme {

struct Times {
    int play = 120;
    int silence = 30;
    int cycles = 3;
};

Times readTimes(const SettingsStore& settings);

// Entries 0 to `cycles` that some slot bears by name; others are left out.
QStringList readBorneEntries(const SettingsStore& settings, int cycles);
// Entries 0 to `cycles` exactly as stored; a missing key gives an empty entry.
QStringList readRawEntries(const SettingsStore& settings, int cycles);

// Replaces the whole section in one write of the settings file, so that it
// holds either the programme stored before or this one, never a mixture.
bool store(SettingsStore& settings, int play, int silence, int cycles, const QStringList& entries);

} // namespace StoredProgramme
