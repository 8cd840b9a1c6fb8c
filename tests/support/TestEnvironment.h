// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppContext.h"
#include "FakeTimeSource.h"
#include "FakeWaveAudio.h"
#include "PhraseLibrary.h"
#include "ProcessLauncher.h"
#include "ProgramData.h"
#include "RecordingHelpViewer.h"
#include "Screen.h"
#include "ScriptedDialogs.h"
#include "SettingsStore.h"

#include <QTemporaryDir>
#include <memory>
#include <optional>

class FakeScreen : public Screen {
public:
    QSize size{1024, 768};
    // The whole screen unless set.
    std::optional<QRect> available;
    double dpi = 96.0;
    QSize sizePixels() const override { return size; }
    QRect availablePixels() const override { return available.value_or(QRect({0, 0}, size)); }
    double logicalDpiX() const override { return dpi; }
    double logicalDpiY() const override { return dpi; }
};

class RecordingLauncher : public ProcessLauncher {
public:
    bool start(const QString& program, const QStringList& arguments) override
    {
        tried.append((program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))).trimmed());
        if (missing.contains(program) || missing.contains(QStringLiteral("*")))
            return false;
        started.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
        return true;
    }
    QStringList started;
    QStringList tried;
    QStringList missing; // programs that are not installed; "*" for all
};

// A fresh program directory and settings file in a temporary folder, with
// fakes for everything else. `audio` may be replaced by a real one.
struct TestEnvironment {
    QTemporaryDir root;
    QString programDir = root.path() + QStringLiteral("/data/avilo");
    SettingsStore settings{root.path() + QStringLiteral("/config/avilo/avilo.ini")};
    SettingsStore data{ProgramData::pathIn(programDir), SettingsStore::Access::OwnerOnly};
    FakeTimeSource time;
    FakeWaveAudio fakeAudio;
    ScriptedDialogs dialogs;
    RecordingHelpViewer help;
    RecordingLauncher launcher;
    FakeScreen screen;
    PhraseLibrary phrases{settings};

    TestEnvironment();
    AppContext context(WaveAudio* audio = nullptr);
    // With a real sound server and clock, for what is timed at the server.
    AppContext context(WaveAudio& audio, TimeSource& clock);
    // The eight default phrase names, as a first start leaves them.
    void writeDefaultNames();
    QString file(const QString& name) const { return programDir + QLatin1Char('/') + name; }
};
