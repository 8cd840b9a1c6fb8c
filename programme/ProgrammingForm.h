// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QWidget;
class Screen;
class TiledBackground;

// The programming window's controls (Form5) at their places, with their
// looks and texts; no behaviour. Each control keeps its legacy name as member
// and objectName(). The controls are children of the window, which owns them.
class ProgrammingForm {
public:
    // Fixes the window's size and fills it.
    ProgrammingForm(QWidget& window, const Screen& screen);

    QWidget& window;
    TiledBackground* client = nullptr;

    QScrollBar* play_amt = nullptr;
    QScrollBar* silence_amt = nullptr;
    QScrollBar* cycle_val = nullptr;
    QScrollBar* HScroll1 = nullptr; // the pause
    // The hot zones around the first three bars and the pause bar.
    QWidget* Image1 = nullptr;
    QWidget* Image2 = nullptr;
    QWidget* Image3 = nullptr;
    QWidget* Image4 = nullptr;

    QLabel* HR1 = nullptr;
    QLabel* Min1 = nullptr;
    QLabel* HR2 = nullptr;
    QLabel* Min2 = nullptr;
    QLabel* cycle_cap = nullptr;
    QLabel* Label22 = nullptr; // the pause in seconds

    QListWidget* List1 = nullptr;    // the phrases
    QListWidget* List2 = nullptr;    // the play list
    QPushButton* Command1 = nullptr; // Play
    QPushButton* Command2 = nullptr; // Cancel
    QPushButton* Command3 = nullptr; // Add
    QPushButton* Command4 = nullptr; // Delete
    QPushButton* Command5 = nullptr; // Stop

    QLabel* status = nullptr;
    QLabel* Label45 = nullptr; // "Program  Status:" over its shadow Label26
    QLabel* Label26 = nullptr;
    QLabel* Label46 = nullptr; // the play list's caption over its shadow Label25
    QLabel* Label25 = nullptr;
    QLabel* Label49 = nullptr; // the tips switch's caption over its shadow check2
    QLabel* check2 = nullptr;
    QLabel* Label7 = nullptr; // the cycle explanation, black under white Label50
    QLabel* Label50 = nullptr;
    QLabel* hlp2 = nullptr; // the warning box
    QLabel* Hlp = nullptr;  // the help box

    QPlainTextEdit* TipText = nullptr;
    QCheckBox* Check1 = nullptr; // quick tips off

private:
    void buildControls(const Screen& screen);
    void buildCaptions(const Screen& screen);
    void styleTipBox();
};
