// SPDX-License-Identifier: GPL-3.0-or-later
#include "SlotChooser.h"

#include "AppContext.h"
#include "Dialogs.h"
#include "ImportFilter.h"
#include "Phrase.h"
#include "PhraseLibrary.h"
#include "RecorderWindow.h"
#include "RepeatLoop.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "SoundAnalysis.h"
#include "WaveAudio.h"

SlotChooser::SlotChooser(AppContext& context, PhraseSlotPicker& picker)
    : QObject(&picker), m_context(context), m_picker(picker)
{
    connect(&picker, &PhraseSlotPicker::slotPicked, this, &SlotChooser::pick);
    connect(&picker, &PhraseSlotPicker::cancelled, this, &SlotChooser::leave);
    connect(&picker, &PhraseSlotPicker::fileDropped, this, &SlotChooser::importDropped);
    picker.setChooser([this](ChooserPurpose purpose) { open(purpose); });
}

void SlotChooser::open(ChooserPurpose purpose)
{
    m_picker.setMenusBusy(true);
    m_purpose = purpose;
    m_picker.repeatLoop().stop(RepeatLoop::StopReason::MenuCommand);
    m_picker.enter(purpose == ChooserPurpose::Import
                       ? QStringLiteral("Choose a space for the phrase.")
                       : QStringLiteral("Choose phrase to record over"));
    m_picker.setMenusBusy(false);
}

void SlotChooser::pick(int slot)
{
    m_chosenSlot = slot;
    if (m_purpose == ChooserPurpose::Import) {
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
    // Name and file reach the settings together: never one without the other.
    m_context.phrases.store(slot, Phrase::fromPath(path, m_context.programDir), path);
    leave();
}

void SlotChooser::importDropped(int slot, const QString& path)
{
    // As the import command: the menus held while its steps run, manual play
    // stopped, then the file taken as the dialog would have given it.
    if (m_picker.menusBusy() || (m_recorder && m_recorder->isVisible()))
        return;
    m_picker.setMenusBusy(true);
    m_picker.repeatLoop().stop(RepeatLoop::StopReason::MenuCommand);
    m_chosenSlot = slot;
    import(slot, path);
    m_picker.setMenusBusy(false);
}

void SlotChooser::openRecorder(int slot)
{
    m_picker.setBusyPointer(true);
    m_picker.repeatLoop().release(RepeatLoop::StopReason::MenuCommand);
    if (!m_recorder) {
        m_recorder = new RecorderWindow(m_context, *this, slot);
        // Told once it is really gone, so recorder() then answers null.
        connect(m_recorder, &QObject::destroyed, this, &SlotChooser::recorderChanged,
                Qt::QueuedConnection);
        emit recorderChanged();
    }
    m_recorder->putName(m_context.phrases.name(slot));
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

RecorderWindow* SlotChooser::recorder() const
{
    return m_recorder;
}
