// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class SettingsStore;

// What the program measures and counts for itself, kept in the data folder
// beside the phrases rather than among the owner's settings: each phrase
// file's loudness ([loudness] fileN and wordN) and the day's sound count
// ([limit] day and used), under the same sections and keys earlier versions
// used in the settings file. The file is the owner's alone, and a damaged one
// costs only a new measurement, or a count from the last value it holds.
namespace ProgramData {

// <programDir>/data.ini
QString pathIn(const QString& programDir);

// Earlier versions kept these among the settings: moved to `data` and taken
// out of the settings, the data first. When the data cannot be written, the
// settings keep them, to be moved at the next start.
bool moveOutOfSettings(SettingsStore& settings, SettingsStore& data);

} // namespace ProgramData
