// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PhraseSlotPicker.h"

#include <QObject>
#include <QPointer>
#include <optional>

struct AppContext;
class RecorderWindow;

// The main window's slot chooser: red marks on the phrase buttons pick the
// slot a new phrase goes into, recorded in the recorder window or imported
// from a wave file on disk.
class SlotChooser : public QObject {
    Q_OBJECT
public:
    SlotChooser(AppContext& context, PhraseSlotPicker& picker);

    // "&Record a new phrase" and "&Import a phrase"; called inside the main
    // window's menu frame.
    void open(ChooserPurpose purpose);
    // A click on slot mark `slot`.
    void pick(int slot);
    // A file dropped on the slot's phrase button: imported as if chosen in
    // the import command's dialog.
    void importDropped(int slot, const QString& path);
    // "Cancel", a cancelled import, the end of an import.
    void leave();
    // The end of every close of the recorder: the chooser ended and the main
    // window shown again.
    void restoreMainWindow();

    // The recorder has loaded: the main window's hourglass ends.
    void endBusyPointer();

    // What the chooser was last opened for; a cancelled choice keeps it.
    ChooserPurpose purpose() const { return m_purpose; }
    // The slot last picked, by a mark or by a drop on its button.
    std::optional<int> chosenSlot() const { return m_chosenSlot; }
    RecorderWindow* recorder() const;

signals:
    // The recorder window was made, or has gone.
    void recorderChanged();

private:
    void import(int slot, const QString& path);
    void openRecorder(int slot);

    AppContext& m_context;
    PhraseSlotPicker& m_picker;
    QPointer<RecorderWindow> m_recorder;
    ChooserPurpose m_purpose = ChooserPurpose::Record;
    std::optional<int> m_chosenSlot;
};
