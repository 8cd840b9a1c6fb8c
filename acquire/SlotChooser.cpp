// SPDX-License-Identifier: GPL-3.0-or-later
#include "SlotChooser.h"

#include "AppContext.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "Phrase.h"
#include "PhraseButton.h"
#include "PhraseSlots.h"
#include "PictureButton.h"
#include "RecorderWindow.h"
#include "RepeatLoop.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "SharedState.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace {
const QString normalPrompt = QStringLiteral("Click any phrase to start playing");
} // namespace

SlotChooser::SlotChooser(AppContext& context, MainWindow& main)
    : QObject(&main), m_context(context), m_main(main)
{
    const MainWindow::ChooserControls c = main.chooserControls();
    for (int slot = 1; slot <= PhraseSlots::Count; ++slot) {
        connect(c.slotMarks[static_cast<std::size_t>(slot - 1)], &PictureButton::clicked, this,
                [this, slot] { pick(slot); });
    }
    connect(c.Command1, &QPushButton::clicked, this, &SlotChooser::leave);
    main.setPhraseCommand([this](bool importMode) { open(importMode); });
}

void SlotChooser::open(bool importMode)
{
    SharedState& state = m_context.state;
    const MainWindow::ChooserControls c = m_main.chooserControls();
    state.menuBusy = 1;
    m_main.MenuStatus();
    state.importMode = importMode ? 1 : 0;
    c.Command1->show();
    m_main.repeatLoop().stop(RepeatLoop::StopReason::MenuCommand);
    m_main.Ebutf();
    Ovisible();
    c.Label4->setText(importMode ? QStringLiteral("Choose a space for the phrase.")
                                 : QStringLiteral("Choose phrase to record over"));
    c.Slider1->setEnabled(false);
    state.menuBusy = 0;
    m_main.MenuStatus();
}

void SlotChooser::pick(int slot)
{
    m_context.state.chosenSlot = slot;
    if (m_context.state.importMode) {
        const QString lastDir = m_context.settings.read(SettingKeys::lastImportDir());
        // No title: the dialog's own applies. Shown as "Wavs *.wav".
        const QString path =
            m_context.dialogs.openFile(QString(), QStringLiteral("Wavs *.wav (*.wav)"), lastDir);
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
    const MainWindow::ChooserControls c = m_main.chooserControls();
    m_context.settings.write(SettingKeys::lastImportDir(), *folder);
    c.Command1->hide();
    m_main.unsetCursor();
    c.Slider1->setEnabled(true);
    const QString name = Phrase::fromPath(path, m_context.programDir);
    if (slot >= 1 && slot <= PhraseSlots::Count) {
        c.phraseButtons[static_cast<std::size_t>(slot - 1)]->setText(name);
        // Name and file reach the settings together: never one without the other.
        PhraseSlots::write(m_context.settings, slot, name, path);
    }
    leave();
}

void SlotChooser::openRecorder(int slot)
{
    m_main.setCursor(Qt::BusyCursor);
    m_main.repeatLoop().release(RepeatLoop::StopReason::MenuCommand);
    if (!m_recorder)
        m_recorder = new RecorderWindow(m_context, *this);
    const QString name =
        m_main.chooserControls().phraseButtons[static_cast<std::size_t>(slot - 1)]->text();
    m_recorder->putName(name);
    m_recorder->show();
    m_main.hide();
}

void SlotChooser::leave()
{
    const MainWindow::ChooserControls c = m_main.chooserControls();
    c.Slider1->setEnabled(true);
    m_main.unsetCursor();
    c.Command1->hide();
    c.Label4->setText(normalPrompt);
    ebut();
    Ovisiblef();
}

void SlotChooser::restoreMainWindow()
{
    const MainWindow::ChooserControls c = m_main.chooserControls();
    c.Command1->hide();
    m_main.unsetCursor();
    c.Label4->setText(normalPrompt);
    c.Slider1->setEnabled(true);
    ebut();
    Ovisiblef();
    m_main.show();
}

void SlotChooser::endBusyPointer()
{
    m_main.unsetCursor();
}

void SlotChooser::setPhraseName(int slot, const QString& name)
{
    if (slot >= 1 && slot <= PhraseSlots::Count)
        m_main.chooserControls().phraseButtons[static_cast<std::size_t>(slot - 1)]->setText(name);
}

void SlotChooser::ebut()
{
    m_main.ebut();
}

void SlotChooser::Ovisiblef()
{
    m_main.Ovisiblef();
}

void SlotChooser::Ovisible()
{
    for (PictureButton* mark : m_main.chooserControls().slotMarks)
        mark->show();
}

RecorderWindow* SlotChooser::recorder() const
{
    return m_recorder;
}
