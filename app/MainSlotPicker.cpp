// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainSlotPicker.h"

#include "MainWindow.h"
#include "PhraseButton.h"
#include "PhraseSlots.h"
#include "PictureButton.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace {
// Label4 shows this text whenever the resting prompt is empty. It is the same text MainForm gives
// Label4 when the form is built.
const QString normalPrompt = QStringLiteral("Click any phrase to start playing");
} // namespace

MainSlotPicker::MainSlotPicker(MainWindow& window, RepeatLoop& loop, const Controls& controls)
    : PhraseSlotPicker(&window), m_window(window), m_loop(loop), m_controls(controls)
{
    // The slot is captured by value and counts from 1, while array index slot - 1 picks the
    // control. For example, mark O3 at index 2 emits slotPicked(3).
    for (int slot = 1; slot <= PhraseSlots::Count; ++slot) {
        connect(m_controls.slotMarks[static_cast<std::size_t>(slot - 1)], &PictureButton::clicked,
                this, [this, slot] { emit slotPicked(slot); });
        connect(m_controls.phraseButtons[static_cast<std::size_t>(slot - 1)],
                &PhraseButton::fileDropped, this,
                [this, slot](const QString& path) { emit fileDropped(slot, path); });
    }
    // Cancel is forwarded directly to the base class's cancelled signal.
    connect(m_controls.Command1, &QPushButton::clicked, this, &PhraseSlotPicker::cancelled);
}

bool MainSlotPicker::openChooser(ChooserPurpose purpose)
{
    // With no chooser set this returns false, and MainWindow then only takes the player off the
    // repeat.
    if (!m_openChooser)
        return false;
    m_openChooser(purpose);
    return true;
}

void MainSlotPicker::setChooser(std::function<void(ChooserPurpose)> open)
{
    m_openChooser = std::move(open);
}

void MainSlotPicker::setRestingPrompt(const QString& prompt)
{
    m_restingPrompt = prompt;
    // In chooser mode Label4 shows the prompt passed to enter(). The new resting prompt is only
    // stored here and appears when leave() runs.
    if (!m_choosing)
        m_controls.Label4->setText(prompt.isEmpty() ? normalPrompt : prompt);
}

void MainSlotPicker::enter(const QString& prompt)
{
    // Setting the flag first means a setRestingPrompt call made during chooser mode cannot
    // overwrite the chooser prompt.
    m_choosing = true;
    m_controls.Command1->show();
    setPhraseButtonsEnabled(false);
    setSlotMarksShown(true);
    m_controls.Label4->setText(prompt);
    m_controls.Slider1->setEnabled(false);
}

void MainSlotPicker::leave()
{
    m_controls.Slider1->setEnabled(true);
    // Resetting the pointer also undoes any busy pointer left by setBusyPointer or by
    // MainWindow::startPhrase.
    m_window.unsetCursor();
    m_controls.Command1->hide();
    m_choosing = false;
    m_controls.Label4->setText(m_restingPrompt.isEmpty() ? normalPrompt : m_restingPrompt);
    setPhraseButtonsEnabled(true);
    setSlotMarksShown(false);
}

void MainSlotPicker::setMenusBusy(bool busy)
{
    // Busy becomes MenuState::Busy, which MainWindow::MenuStatus turns into disabled menu
    // commands.
    m_window.setMenuState(busy ? MainWindow::MenuState::Busy : MainWindow::MenuState::Free);
}

bool MainSlotPicker::menusBusy() const
{
    return m_window.menuState() == MainWindow::MenuState::Busy;
}

void MainSlotPicker::setBusyPointer(bool busy)
{
    if (busy)
        m_window.setCursor(Qt::BusyCursor);
    else
        m_window.unsetCursor();
}

void MainSlotPicker::setWindowShown(bool shown)
{
    m_window.setVisible(shown);
}

RepeatLoop& MainSlotPicker::repeatLoop()
{
    return m_loop;
}

void MainSlotPicker::setPhraseButtonsEnabled(bool enabled)
{
    for (PhraseButton* button : m_controls.phraseButtons)
        button->setEnabled(enabled);
}

void MainSlotPicker::setSlotMarksShown(bool shown)
{
    for (PictureButton* mark : m_controls.slotMarks)
        mark->setVisible(shown);
}
