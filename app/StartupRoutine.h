// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class SettingsStore;

// The file and settings work of a start: first-run seeding and the shipped
// phrases. Every step that fails is skipped without a word.
namespace StartupRoutine {

// True when "startup" / "run" did not read as 5 and the defaults were written.
bool seedFirstRun(SettingsStore& settings);

// Writes each shipped phrase under its short name ("12341.wav" ...) where
// neither its short nor its long name is in the program directory.
void installShippedPhrases(const QString& programDir);

// Gives each shipped file its long name; a rename that would replace a file,
// or finds no shipped file, leaves both names as they are.
void renameShippedPhrases(const QString& programDir);

QString shortName(int slot);
QString longName(int slot);

} // namespace StartupRoutine
