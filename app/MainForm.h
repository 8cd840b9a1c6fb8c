// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <array>

class PhraseButton;
class PictureButton;
class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QPushButton;
class QScrollBar;
class Screen;
class TiledBackground;

// The main window's controls (Form1) at their places, with their looks and
// texts, and its menus; no behaviour. Each control keeps its legacy name as
// member and objectName() (the phrase buttons C1 ... C8 and the slot marks
// O1 ... O8 are held in order). The window owns the controls.
class MainForm {
public:
    // Fills `window`: the client area, the controls and the menu bar.
    void setupForm(QMainWindow& window, const Screen& screen);

    TiledBackground* m_client = nullptr;
    std::array<PhraseButton*, 8> m_phraseButtons{};
    std::array<PictureButton*, 8> m_slotMarks{};
    QLabel* Label4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* L5 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QScrollBar* Slider1 = nullptr;
    PictureButton* Image1 = nullptr; // Stop
    QPushButton* Command1 = nullptr; // Cancel, while a slot is chosen
    QRect m_image1Rest;              // where Stop rests when not pressed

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

private:
    void buildControls(QMainWindow& window, const Screen& screen);
    void buildMenus(QMainWindow& window);
};
