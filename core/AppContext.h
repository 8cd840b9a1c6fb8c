// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class Dialogs;
class HelpViewer;
class ProcessLauncher;
class Screen;
class SettingsStore;
class TimeSource;
class WaveAudio;
struct SharedState;

// Everything a window needs from outside, handed in at construction.
struct AppContext {
    // What the owner set.
    SettingsStore& settings;
    // What the program measured and counted, in the data folder: never the
    // owner's business, and not in the settings file.
    SettingsStore& data;
    TimeSource& time;
    WaveAudio& audio;
    Dialogs& dialogs;
    HelpViewer& help;
    ProcessLauncher& launcher;
    const Screen& screen;
    SharedState& state;
    QString programDir;
};
