// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <array>
#include <functional>

struct AppContext;
class MainSlotPicker;
class PhraseButton;
class PhraseSlotPicker;
class PictureButton;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class RepeatLoop;
class TiledBackground;
class Timer;
class TitleMarquee;

// The program's home window (Form1): eight phrase buttons for manual play,
// the pause bar, the stop button and the menus. Closing it ends the program.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The main menu commands on or off as SharedState::menuBusy says.
    void MenuStatus();

    RepeatLoop& repeatLoop() { return *m_loop; }
    // The phrase name on button C1 ... C8.
    QString phraseCaption(int slot) const;
    // Opens the programming window; the start-up wiring sets it, since that
    // window lives in a module this one does not link.
    void setProgrammeOpener(std::function<void()> open) { m_openProgramme = std::move(open); }

    // What the slot chooser sees of this window: the chooser lives in
    // acquire/, which this folder cannot see, and attaches itself there.
    PhraseSlotPicker& slotPicker();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void load();
    void place();
    void startPhrase(int slot);
    void showPause();
    // The frame around every menu command but Exit and the start-up switch.
    void runMenuCommand(const std::function<void()>& steps);
    void suspendPlay();
    void releasePlay();
    void toggleStartupScreen();
    QRect twips(int left, int top, int width, int height) const;

    AppContext& m_context;
    std::function<void()> m_openProgramme;

    TiledBackground* m_client = nullptr;
    std::array<PhraseButton*, 8> m_phraseButtons{};
    std::array<PictureButton*, 8> m_slotMarks{};
    QLabel* Label4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* L5 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QScrollBar* Slider1 = nullptr;
    PictureButton* Image1 = nullptr;
    QPushButton* Command1 = nullptr;
    QRect m_image1Rest;

    QMenu* mnuRecord = nullptr;
    QMenu* mnu_PO = nullptr;
    QMenu* mnu_help = nullptr;
    QAction* mnu_phrase = nullptr;
    QAction* mnu_import = nullptr;
    QAction* mnu_exit = nullptr;
    QAction* mnu_program = nullptr;
    QAction* mnu_PPD = nullptr;
    QAction* mnu_instructions = nullptr;
    QAction* mnufind = nullptr;
    QAction* mnuHonH = nullptr;
    QAction* mnuTT = nullptr;
    QAction* mnu_product = nullptr;
    QAction* mnu_about = nullptr;

    Timer* Move_Cap = nullptr;
    Timer* m_marqueeStep = nullptr;
    RepeatLoop* m_loop = nullptr;
    TitleMarquee* m_marquee = nullptr;
    MainSlotPicker* m_picker = nullptr;
};
