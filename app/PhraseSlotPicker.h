// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class RepeatLoop;

// What a slot is being chosen for: "&Record a new phrase" or "&Import a phrase".
enum class ChooserPurpose { Record, Import };

// What the slot chooser may do with the main window: switch its chooser
// mode on and off, hold its menus, show the hourglass, step aside for the
// recorder, and take the player off the repeat. The chooser sees nothing
// else of the window; the phrase buttons show the phrase library.
class PhraseSlotPicker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // "&Record a new phrase" and "&Import a phrase" call this; without it
    // they only take the player off the repeat.
    virtual void setChooser(std::function<void(ChooserPurpose)> open) = 0;

    // Chooser mode: the phrase buttons and the pause bar off, the slot marks
    // and Cancel shown, `prompt` over the buttons.
    virtual void enter(const QString& prompt) = 0;
    // Back to playing: the marks and Cancel hidden, the buttons and the
    // pause bar on, the usual prompt, the normal pointer.
    virtual void leave() = 0;

    // The main menu commands off while a command's own steps run (MenuStatus).
    virtual void setMenusBusy(bool busy) = 0;
    virtual bool menusBusy() const = 0;
    virtual void setBusyPointer(bool busy) = 0;
    // The window steps aside while the recorder is open.
    virtual void setWindowShown(bool shown) = 0;
    virtual RepeatLoop& repeatLoop() = 0;

signals:
    // Slot mark O1 ... O8 clicked.
    void slotPicked(int slot);
    // Cancel (Command1) clicked.
    void cancelled();
    // A file dropped on phrase button C1 ... C8.
    void fileDropped(int slot, const QString& path);
};
