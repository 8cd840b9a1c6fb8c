// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PhraseSlotPicker.h"

#include <array>

class MainWindow;
class PhraseButton;
class PictureButton;
class QLabel;
class QPushButton;
class QScrollBar;

// The main window's chooser mode, on its own controls.
class MainSlotPicker : public PhraseSlotPicker {
    Q_OBJECT
public:
    struct Controls {
        std::array<PhraseButton*, 8> phraseButtons;
        std::array<PictureButton*, 8> slotMarks;
        QLabel* Label4;
        QPushButton* Command1;
        QScrollBar* Slider1;
    };
    MainSlotPicker(MainWindow& window, RepeatLoop& loop, const Controls& controls);

    // Runs the chooser for a phrase command; false when none was set.
    bool openChooser(ChooserPurpose purpose);
    // The prompt outside chooser mode; empty for the usual one.
    void setRestingPrompt(const QString& prompt);

    void setChooser(std::function<void(ChooserPurpose)> open) override;
    void enter(const QString& prompt) override;
    void leave() override;
    void setMenusBusy(bool busy) override;
    bool menusBusy() const override;
    void setBusyPointer(bool busy) override;
    void setWindowShown(bool shown) override;
    RepeatLoop& repeatLoop() override;

private:
    // Off: Ebutf; on: ebut.
    void setPhraseButtonsEnabled(bool enabled);
    // Shown: Ovisible; hidden: Ovisiblef.
    void setSlotMarksShown(bool shown);

    MainWindow& m_window;
    RepeatLoop& m_loop;
    Controls m_controls;
    std::function<void(ChooserPurpose)> m_openChooser;
    QString m_restingPrompt;
    bool m_choosing = false;
};
