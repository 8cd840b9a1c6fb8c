// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <memory>

struct AppContext;
class MainWindow;
class PlayList;
class ProgrammingForm;
class ProgrammeEditor;
class ScheduleRunner;
class Timer;

// The programming window (Form5): the programme's bars and play list, Play
// and Stop. While it is open the main window is hidden; it plays through the
// main window's player and repeat loop, and going back shows the main window.
// Loading runs at construction; leaving destroys the window.
class ProgrammingWindow : public QWidget {
    Q_OBJECT
public:
    ProgrammingWindow(AppContext& context, MainWindow& mainWindow);
    ~ProgrammingWindow() override;

    // The "Program play times" command's part after the main window has
    // stopped its player: opens this window and hides the main window.
    static ProgrammingWindow* open(AppContext& context, MainWindow& mainWindow);

    // Play and Stop, as their buttons do.
    void play();
    void stop();

    ProgrammeEditor& editor() { return *m_editor; }
    ScheduleRunner& runner() { return *m_runner; }
    PlayList& playList() { return *m_list; }
    ProgrammingForm& form() { return *m_form; }

signals:
    // Play is about to start a programme (quick tips clear themselves here).
    void aboutToPlay();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchControls();
    void connectRules();
    void load();
    void place();

    void syncBars();
    void onPauseChanged(int pause);
    void showPauseText();
    void showWarning(const QString& text);
    void hideWarning();
    void showHelp(const QString& text);
    void hideHelp();
    void add();
    void remove();
    void setProgrammeControlsEnabled(bool enabled);
    void showStatus(bool shown);
    void onFinished();

    AppContext& m_context;
    MainWindow& m_main;
    PlayList* m_list = nullptr;
    ProgrammeEditor* m_editor = nullptr;
    ScheduleRunner* m_runner = nullptr;

    std::unique_ptr<ProgrammingForm> m_form;
    Timer* HT2 = nullptr;
    Timer* HT = nullptr;
};
