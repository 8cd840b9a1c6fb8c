// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MainForm.h"

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

struct AppContext;
class PhraseButton;
class PictureButton;
class RepeatLoop;
class Timer;
class TitleMarquee;
class WaveDevice;

// The program's home window (Form1): eight phrase buttons for manual play,
// the pause bar, the stop button and the menus. Closing it ends the program.
class MainWindow : public QMainWindow, private MainForm {
    Q_OBJECT
public:
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Operations other windows call.
    void playit();
    void MenuStatus();
    void Ebutf();
    void ebut();
    void Ovisiblef();

    WaveDevice& mainPlayer() { return *MMC1; }
    RepeatLoop& repeatLoop() { return *m_loop; }
    // The phrase name on button C1 ... C8.
    QString phraseCaption(int slot) const;
    // Opens the programming window; the start-up wiring sets it, since that
    // window lives in a module this one does not link.
    void setProgrammeOpener(std::function<void()> open) { m_openProgramme = std::move(open); }

    // The phrase commands' own steps: the slot chooser lives in acquire/,
    // which this folder cannot see, so the start-up wiring hands them in.
    void setPhraseCommand(std::function<void(bool importMode)> openChooser);
    // The controls the slot chooser works on.
    struct ChooserControls {
        std::array<PhraseButton*, 8> phraseButtons;
        std::array<PictureButton*, 8> slotMarks;
        QLabel* Label4;
        QPushButton* Command1;
        QScrollBar* Slider1;
    };
    ChooserControls chooserControls() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void connectControls();
    void connectMenus();
    void load();
    void place();
    void startPhrase(int slot);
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
    std::unique_ptr<WaveDevice> MMC1;
    RepeatLoop* m_loop = nullptr;
    TitleMarquee* m_marquee = nullptr;
    std::function<void(bool)> m_openChooser;
};
