// SPDX-License-Identifier: GPL-3.0-or-later
#include "SlotChooser.h"

#include "AppContext.h"
#include "Dialogs.h"
#include "ImportFilter.h"
#include "Phrase.h"
#include "PhraseSlotPicker.h"
#include "PhraseSlots.h"
#include "RecorderWindow.h"
#include "RepeatLoop.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "SharedState.h"
#include "SoundAnalysis.h"
#include "WaveAudio.h"

SlotChooser::SlotChooser(AppContext& context, PhraseSlotPicker& picker)
    : QObject(&picker), m_context(context), m_picker(picker)
{
    connect(&picker, &PhraseSlotPicker::slotPicked, this, &SlotChooser::pick);
    connect(&picker, &PhraseSlotPicker::cancelled, this, &SlotChooser::leave);
    connect(&picker, &PhraseSlotPicker::fileDropped, this, &SlotChooser::importDropped);
    picker.setChooser([this](bool importMode) { open(importMode); });
}

void SlotChooser::open(bool importMode)
{
    m_picker.setMenusBusy(true);
    m_context.state.importMode = importMode ? 1 : 0;
    m_picker.repeatLoop().stop(RepeatLoop::StopReason::MenuCommand);
    m_picker.enter(importMode ? QStringLiteral("Choose a space for the phrase.")
                              : QStringLiteral("Choose phrase to record over"));
    m_picker.setMenusBusy(false);
}

void SlotChooser::pick(int slot)
{
    m_context.state.chosenSlot = slot;
    if (m_context.state.importMode) {
        const QString lastDir = m_context.settings.read(SettingKeys::lastImportDir());
        // No title: the dialog's own applies. Shown as "Wavs *.wav".
        const QString path = m_context.dialogs.openFile(QString(), ImportFilter::text(), lastDir);
        import(slot, path);
    } else {
        openRecorder(slot);
    }
}

void SlotChooser::import(int slot, const QString& path)
{
    const std::optional<QString> folder = Phrase::folderOf(path);
    if (path.isEmpty() || !folder) {
        leave();
        return;
    }
    m_context.settings.write(SettingKeys::lastImportDir(), *folder);
    // A file no player can decode would only play as silence later.
    SoundAnalysis* analysis = m_context.audio.analysis();
    if (analysis && !analysis->canPlay(path)) {
        m_context.dialogs.message(QStringLiteral("Parlavo!"), ImportFilter::refusal(path),
                                  MessageStyle::Critical);
        leave();
        return;
    }
    const QString name = Phrase::fromPath(path, m_context.programDir);
    if (slot >= 1 && slot <= PhraseSlots::Count) {
        m_picker.setPhraseName(slot, name);
        // Name and file reach the settings together: never one without the other.
        PhraseSlots::write(m_context.settings, slot, name, path);
        emit m_picker.phraseStored(slot);
    }
    leave();
}

void SlotChooser::importDropped(int slot, const QString& path)
{
    // As the import command: the menus held while its steps run, manual play
    // stopped, then the file taken as the dialog would have given it.
    if (m_context.state.menuBusy || (m_recorder && m_recorder->isVisible()))
        return;
    m_picker.setMenusBusy(true);
    m_picker.repeatLoop().stop(RepeatLoop::StopReason::MenuCommand);
    m_context.state.chosenSlot = slot;
    import(slot, path);
    m_picker.setMenusBusy(false);
}

void SlotChooser::openRecorder(int slot)
{
    m_picker.setBusyPointer(true);
    m_picker.repeatLoop().release(RepeatLoop::StopReason::MenuCommand);
    if (!m_recorder) {
        m_recorder = new RecorderWindow(m_context, *this);
        // Told once it is really gone, so recorder() then answers null.
        connect(m_recorder, &QObject::destroyed, this, &SlotChooser::recorderChanged,
                Qt::QueuedConnection);
        emit recorderChanged();
    }
    m_recorder->putName(m_picker.phraseName(slot));
    m_recorder->show();
    m_picker.setWindowShown(false);
}

void SlotChooser::leave()
{
    m_picker.leave();
}

void SlotChooser::restoreMainWindow()
{
    m_picker.leave();
    m_picker.setWindowShown(true);
}

void SlotChooser::endBusyPointer()
{
    m_picker.setBusyPointer(false);
}

void SlotChooser::setPhraseName(int slot, const QString& name)
{
    m_picker.setPhraseName(slot, name);
    emit m_picker.phraseStored(slot);
}

RecorderWindow* SlotChooser::recorder() const
{
    return m_recorder;
}
