// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MainForm.h"

#include <QList>
#include <QMainWindow>
#include <array>
#include <functional>

struct AppContext;
class EvenLoudness;
class MainSlotPicker;
class QAction;
class PhraseButton;
class PhraseSlotPicker;
class PictureButton;
class RepeatLoop;
class Timer;
class TitleMarquee;

// The program's home window (Form1): eight phrase buttons for manual play,
// the pause bar, the stop button and the menus. Closing it ends the program.
class MainWindow : public QMainWindow, private MainForm {
    Q_OBJECT
public:
    // The main menu commands are off while one of them runs its steps.
    enum class MenuState { Free, Busy };

    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The main menu commands on or off as the menu state says.
    void MenuStatus();
    MenuState menuState() const { return m_menuState; }
    void setMenuState(MenuState state);

    RepeatLoop& repeatLoop() { return *m_loop; }
    EvenLoudness& evenLoudness() { return *m_evenLoudness; }
    // Opens the programming window; the start-up wiring sets it, since that
    // window lives in a module this one does not link.
    void setProgrammeOpener(std::function<void()> open) { m_openProgramme = std::move(open); }

    // What the slot chooser sees of this window: the chooser lives in
    // acquire/, which this folder cannot see, and attaches itself there.
    PhraseSlotPicker& slotPicker();

    // Commands of features beyond the phrase and programme ones, added to
    // the "&Program   " menu after its own items and a separator; they are
    // off while a menu command runs, as the others are.
    QAction* addProgrammeCommand(const QString& name, const QString& text,
                                 std::function<void()> run);
    // Label4's text while no slot is being chosen; empty for the usual one.
    void setRestingPrompt(const QString& prompt);
    // Asked before a phrase button plays; false keeps it silent.
    void setHandPlayCheck(std::function<bool()> mayPlay) { m_mayPlayByHand = std::move(mayPlay); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void connectControls();
    void connectMenus();
    void load();
    void place();
    void startPhrase(int slot);
    // Phrase button C1 ... C8 shows the slot's name in the phrase library.
    void showPhraseName(int slot);
    void showPause();
    // The frame around every menu command but Exit and the start-up switch.
    void runMenuCommand(const std::function<void()>& steps);
    void suspendPlay();
    void releasePlay();
    void toggleStartupScreen();

    AppContext& m_context;
    std::function<void()> m_openProgramme;

    Timer* Move_Cap = nullptr;
    Timer* m_marqueeStep = nullptr;
    RepeatLoop* m_loop = nullptr;
    TitleMarquee* m_marquee = nullptr;
    MainSlotPicker* m_picker = nullptr;
    EvenLoudness* m_evenLoudness = nullptr;
    QList<QAction*> m_addedCommands;
    std::function<bool()> m_mayPlayByHand;
    MenuState m_menuState = MenuState::Free;
};
