// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Screen.h"

#include <QString>

class Dialogs;
class HelpViewer;
class PhraseLibrary;
class ProcessLauncher;
class SettingsStore;
class TimeSource;
class WaveAudio;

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
    PhraseLibrary& phrases;
    QString programDir;
    // Found at start-up; the help viewer is asked for it.
    QString helpFile;
    // Decided at start-up from the screen's height; every window places
    // itself by it.
    ScreenMode screenMode = ScreenMode::Small;
};
