// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

class PictureButton;
class QAction;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPushButton;
class Screen;
class TiledBackground;

// The recorder's controls (record) at their places, with their looks and
// texts, and its menus; no behaviour. Each control keeps its legacy name as
// member and objectName(). The window owns the controls.
class RecorderForm {
public:
    // Fills `window`: the client area, the controls and the menu bar.
    void setupForm(QMainWindow& window, const Screen& screen);

    TiledBackground* m_client = nullptr;
    QLineEdit* text1 = nullptr; // the new phrase's name
    QLabel* Label1 = nullptr;   // the heading's shadow, under white Label2
    QLabel* Label2 = nullptr;
    PictureButton* Image1 = nullptr; // Play
    PictureButton* Image2 = nullptr; // Record
    PictureButton* Image3 = nullptr; // Stop
    QLabel* Image4 = nullptr;        // the recording lamp
    QPushButton* Command2 = nullptr; // Cancel
    // Where the picture buttons rest when not pressed.
    QRect m_playRest, m_recordRest, m_stopRest;

    QMenu* mnurecfile = nullptr;
    QMenu* mnuSound = nullptr;
    QMenu* mnuhlp = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuesound = nullptr;
    QAction* mnucontents = nullptr;
    QAction* mnufind = nullptr;

    // The help topics of the window and of its menus.
    static constexpr int ctxWindow = 40;
    static constexpr int ctxMenus = 50;

private:
    void buildControls(QMainWindow& window, const Screen& screen);
    void buildMenus(QMainWindow& window);
};
