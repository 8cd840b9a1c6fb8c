// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class SettingsStore;

// The file and settings work of a start, before the first window. Every step
// that fails is skipped without a word.
namespace StartupRoutine {

// In this order, so that a start cut short anywhere is completed by the next:
// on a first run (SettingKeys::run() not 5) the shipped phrases are written
// where neither of their names is taken; then, in one write of the settings
// file, the first run's marker and default names and, on any start, the
// default path of each slot that has no file; then each shipped file gets its
// long name. A start that finds nothing to do writes nothing.
// Returns whether it was a first run.
bool prepare(SettingsStore& settings, const QString& programDir);

bool isFirstRun(const SettingsStore& settings);

// Writes each shipped phrase under its short name ("12341.wav" ...) where
// neither its short nor its long name is in the program directory.
void installShippedPhrases(const QString& programDir);

// Gives each shipped file its long name; a rename that would replace a file,
// or finds no shipped file, leaves both names as they are.
void renameShippedPhrases(const QString& programDir);

QString shortName(int slot);
QString longName(int slot);

} // namespace StartupRoutine
