// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParlavoApp.h"

#include "AboutSounds.h"
#include "AppContext.h"
#include "AutostartEntry.h"
#include "ContextHelpKey.h"
#include "EvenLoudness.h"
#include "HelpFiles.h"
#include "JournalService.h"
#include "LessonService.h"
#include "ListeningService.h"
#include "MainWindow.h"
#include "ParlavoResources.h"
#include "PhraseLibrary.h"
#include "ProgramData.h"
#include "ProgramDirectory.h"
#include "ProgrammingWindow.h"
#include "PulseWaveAudio.h"
#include "QtDialogs.h"
#include "QtHelpViewer.h"
#include "QtProcessLauncher.h"
#include "QtScreen.h"
#include "QtTimeSource.h"
#include "ScheduleRunner.h"
#include "SettingsStore.h"
#include "SingleInstance.h"
#include "SlotChooser.h"
#include "SplashWindow.h"
#include "StartupRoutine.h"
#include "TerminationSignals.h"

#include <QAction>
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
    const QString programDir = programDirectory();
    SettingsStore data(ProgramData::pathIn(programDir), SettingsStore::Access::OwnerOnly);
    ProgramData::moveOutOfSettings(settings, data);
    QtTimeSource time;
    PulseWaveAudio audio;
    QtDialogs dialogs;
    QtHelpViewer help;
    QtProcessLauncher launcher;
    QtScreen screen;
    PhraseLibrary phrases(settings);
    AppContext context{settings,
                       data,
                       time,
                       audio,
                       dialogs,
                       help,
                       launcher,
                       screen,
                       phrases,
                       programDir,
                       HelpFiles::find(QCoreApplication::applicationDirPath()),
                       classifyScreen(screen)};

    ContextHelpKey f1(help, context.helpFile);
    app.installEventFilter(&f1);

    QPointer<ProgrammingWindow> programming;
    QPointer<SplashWindow> splash;
    QPointer<SlotChooser> chooser;
    AutostartEntry autostart(AutostartEntry::defaultDir(), QStringLiteral(PARLAVO_APP_ID),
                             QCoreApplication::applicationFilePath());
    std::unique_ptr<LessonService> lessons;
    std::unique_ptr<JournalService> journal;
    std::unique_ptr<ListeningService> listening;
    const auto openProgramme = [&] {
        programming = ProgrammingWindow::open(context, *mainWindow);
        // Quiet hours and the daily limit hold for programmes too.
        programming->runner().setGate(&lessons->gate());
        // A programme's silences are listened in.
        ListeningPolicy* policy = &listening->policy();
        ScheduleRunner* runner = &programming->runner();
        QObject::connect(runner, &ScheduleRunner::silenceStarted, policy, &ListeningPolicy::check);
        QObject::connect(runner, &ScheduleRunner::phaseStarted, policy, &ListeningPolicy::check);
        QObject::connect(runner, &ScheduleRunner::finished, policy, &ListeningPolicy::check);
        QObject::connect(programming, &QObject::destroyed, policy, &ListeningPolicy::check,
                         Qt::QueuedConnection);
        return programming.data();
    };
    splash = new SplashWindow(context, [&](bool programmingFirst) -> QWidget* {
        // The first run's seeding and the shipped files wait until the
        // splash is painted; the next window reads what they wrote.
        StartupRoutine::prepare(settings, context.programDir);
        AboutSounds::installMissing(context.programDir);
        // The main window always exists: the programming window plays
        // through its player, hidden when it comes first.
        mainWindow = new MainWindow(context);
        chooser = new SlotChooser(context, mainWindow->slotPicker());
        LessonRunner::Busy busy{[&] {
                                    return programming && programming->runner().state() !=
                                                              ScheduleRunner::State::Idle;
                                },
                                [&] { return chooser && chooser->recorder(); }};
        lessons =
            std::make_unique<LessonService>(context, mainWindow->repeatLoop(), autostart, busy);
        journal = std::make_unique<JournalService>(context, mainWindow->repeatLoop(), mainWindow);
        QObject::connect(&lessons->runner(), &LessonRunner::lessonMissed, journal.get(),
                         &JournalService::lessonMissed);
        mainWindow->addProgrammeCommand(QStringLiteral("mnu_lessons"),
                                        QStringLiteral("&Lessons and quiet hours..."),
                                        [&] { lessons->openWindow(); });
        mainWindow->addProgrammeCommand(QStringLiteral("mnu_journal"),
                                        QStringLiteral("Training &journal..."),
                                        [&] { journal->openWindow(); });
        listening = std::make_unique<ListeningService>(
            context, mainWindow->repeatLoop(), journal->writer(),
            ListeningPolicy::Inputs{[&] {
                                        return programming && programming->runner().state() ==
                                                                  ScheduleRunner::State::Silence;
                                    },
                                    [&] { return chooser && chooser->recorder(); }});
        ListeningPolicy* policy = &listening->policy();
        QObject::connect(chooser, &SlotChooser::recorderChanged, policy, &ListeningPolicy::check);
        QObject::connect(&lessons->runner(), &LessonRunner::lessonEnded, policy,
                         &ListeningPolicy::lessonEnded);
        QObject::connect(journal.get(), &JournalService::clipPlayed, policy,
                         &ListeningPolicy::otherSoundPlayed);
        // The Lessons window also says whether to listen.
        QObject::connect(lessons.get(), &LessonService::promptChanged, policy,
                         &ListeningPolicy::check);
        QAction* listenNow = mainWindow->addProgrammeCommand(
            QStringLiteral("mnu_listen"), QStringLiteral("Listen to my &bird"), [] {});
        listenNow->setCheckable(true);
        QObject::connect(listenNow, &QAction::toggled, policy, &ListeningPolicy::setListenNow);
        mainWindow->addProgrammeCommand(
            QStringLiteral("mnu_loudness"), QStringLiteral("Phrase lou&dness..."),
            [&] { mainWindow->evenLoudness().openTargetDialog(mainWindow); });
        mainWindow->setHandPlayCheck([&] { return lessons->mayPlayByHand(); });
        const auto showPrompt = [&] {
            const QString lessonsPrompt = lessons->prompt();
            const QString listeningPrompt = listening->prompt();
            mainWindow->setRestingPrompt(listeningPrompt.isEmpty() ? lessonsPrompt
                                         : lessonsPrompt.isEmpty()
                                             ? listeningPrompt
                                             : lessonsPrompt + QStringLiteral(" \u00b7 ") +
                                                   listeningPrompt);
        };
        QObject::connect(lessons.get(), &LessonService::promptChanged, mainWindow, showPrompt);
        QObject::connect(listening.get(), &ListeningService::microphoneChanged, mainWindow,
                         showPrompt);
        showPrompt();
        mainWindow->setProgrammeOpener([&] { openProgramme(); });
        if (programmingFirst)
            return openProgramme();
        mainWindow->show();
        return mainWindow;
    });
    splash->show();

    const int code = QApplication::exec();
    // The programming window and the lessons play through the main window:
    // they go first.
    delete programming;
    lessons.reset();
    listening.reset();
    delete mainWindow;
    // Last: the main window's end of play is the journal's last entry.
    journal.reset();
    return code;
}
