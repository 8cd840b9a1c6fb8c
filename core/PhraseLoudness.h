// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundAnalysis.h"

#include <QString>
#include <optional>

class SettingsStore;

// Every phrase at the same loudness without touching its file: a gain at
// playback from the slot's stored measurement, the target and the owner's
// volume for the phrase.
namespace PhraseLoudness {

constexpr int VolumeStepDb = 3;
constexpr int MaxVolumeDb = 12;
// However quiet a phrase, it is lifted no more than this: beyond it lies
// mostly the microphone's hiss.
constexpr double MaxBoostDb = 24.0;

// The gain in dB that brings `measured` to `targetLufs` plus `volumeDb`,
// limited so that its true peak stays at or below 0 dBFS. Nothing measured
// (or silence): 0, the phrase plays as it is.
double gainDb(const std::optional<Loudness>& measured, double targetLufs, int volumeDb);
double linearGain(double db);

// The file's size and modification time, which a measurement is tied to;
// empty when there is no such file.
QString stampOf(const QString& path);

// The slot's measurement in the program's data, when it was made on the file
// the slot names now in the settings, as that file is now.
std::optional<Loudness> stored(const SettingsStore& settings, const SettingsStore& data, int slot);
bool store(SettingsStore& data, int slot, const QString& path, const QString& stamp,
           const Loudness& loudness);

// The factor a player of the slot's phrase multiplies its samples by.
double playbackGain(const SettingsStore& settings, const SettingsStore& data, int slot);

int volume(const SettingsStore& settings, int slot);
// Held within -MaxVolumeDb .. MaxVolumeDb.
bool setVolume(SettingsStore& settings, int slot, int db);

} // namespace PhraseLoudness
