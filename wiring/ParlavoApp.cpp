// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParlavoApp.h"

#include "AboutSounds.h"
#include "AppContext.h"
#include "ContextHelpKey.h"
#include "HelpFiles.h"
#include "MainWindow.h"
#include "ParlavoResources.h"
#include "ProgramDirectory.h"
#include "ProgrammingWindow.h"
#include "PulseWaveAudio.h"
#include "QtDialogs.h"
#include "QtHelpViewer.h"
#include "QtProcessLauncher.h"
#include "QtScreen.h"
#include "QtTimeSource.h"
#include "SettingsStore.h"
#include "SharedState.h"
#include "SingleInstance.h"
#include "SlotChooser.h"
#include "SplashWindow.h"
#include "StartupRoutine.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPointer>

#include <thread>

int runParlavo(int argc, char** argv)
{
    QApplication app(argc, argv);
    loadParlavoResources();
    QApplication::setApplicationName(QStringLiteral("avilo"));
    // Lets the desktop match the windows to the menu entry (and its icon).
    QGuiApplication::setDesktopFileName(QStringLiteral(PARLAVO_APP_ID));
    QApplication::setQuitOnLastWindowClosed(false);

    const QString settingsPath = SettingsStore::defaultPath();
    const QString configDir = QFileInfo(settingsPath).absolutePath();
    QDir().mkpath(configDir);
    SingleInstance instance(configDir + QStringLiteral("/parlavo.lock"));
    if (!instance.acquire())
        return 0;

    // Reading the system's font configuration is the longest single step of
    // the start, and the splash draws no text: the configuration is read on
    // another thread while the splash is made and shown. The font database
    // locks itself once it exists; the platform's part of it and the
    // application font are made here, on this thread, without filling it.
    QFontDatabase::standardSizes();
    QGuiApplication::font();
    std::jthread fontsRead([] { QFontDatabase::families(); });

    // From here on a termination request ends the program as closing its
    // main window does, even while the start is still under way.
    QPointer<MainWindow> mainWindow;
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [&] {
        if (mainWindow)
            mainWindow->close();
        else
            QCoreApplication::exit(0);
    });

    SettingsStore settings(settingsPath);
    QtTimeSource time;
    PulseWaveAudio audio;
    QtDialogs dialogs;
    QtHelpViewer help;
    QtProcessLauncher launcher;
    QtScreen screen;
    SharedState state;
    AppContext context{settings, time,   audio, dialogs,           help,
                       launcher, screen, state, programDirectory()};

    state.helpFile = HelpFiles::find(QCoreApplication::applicationDirPath());
    state.screenMode = classifyScreen(screen);

    ContextHelpKey f1(help, state);
    app.installEventFilter(&f1);

    QPointer<ProgrammingWindow> programming;
    QPointer<SplashWindow> splash;
    splash = new SplashWindow(context, [&](bool programmingFirst) -> QWidget* {
        // The first run's seeding and the shipped files wait until the
        // splash is painted; the next window reads what they wrote.
        StartupRoutine::prepare(settings, context.programDir);
        AboutSounds::installMissing(context.programDir);
        // The main window always exists: the programming window takes the
        // phrase names and the player from it, hidden when it comes first.
        mainWindow = new MainWindow(context);
        new SlotChooser(context, mainWindow->slotPicker());
        mainWindow->setProgrammeOpener(
            [&] { programming = ProgrammingWindow::open(context, *mainWindow); });
        if (programmingFirst) {
            programming = ProgrammingWindow::open(context, *mainWindow);
            return programming;
        }
        mainWindow->show();
        return mainWindow;
    });
    splash->show();

    const int code = QApplication::exec();
    // The programming window plays through the main window: it goes first.
    delete programming;
    delete mainWindow;
    return code;
}
