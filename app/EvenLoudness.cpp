// SPDX-License-Identifier: GPL-3.0-or-later
#include "EvenLoudness.h"

#include "AppContext.h"
#include "LoudnessKeeper.h"
#include "LoudnessTargetDialog.h"
#include "PhraseButton.h"
#include "PhraseLibrary.h"
#include "PhraseLoudness.h"
#include "RepeatLoop.h"
#include "WaveAudio.h"

#include <QMenu>

EvenLoudness::EvenLoudness(AppContext& context, RepeatLoop& loop,
                           const std::array<PhraseButton*, 8>& buttons, QObject* parent)
    : QObject(parent), m_context(context), m_loop(loop),
      m_keeper(new LoudnessKeeper(context.settings, context.data, context.audio.analysis(), this))
{
    loop.playEvenly(context.data);
    // The keeper is the context object, so the connection ends with the keeper; a slot the loop
    // starts is measured if it needs to be.
    connect(&loop, &RepeatLoop::started, m_keeper,
            [this](int slot) { m_keeper->measureIfNeeded(slot); });
    connect(&context.phrases, &PhraseLibrary::changed, m_keeper, &LoudnessKeeper::measureIfNeeded);
    // Slots are numbered 1 to 8, and buttons[slot - 1] is the one each slot uses.
    for (int slot = 1; slot <= 8; ++slot) {
        PhraseButton* button = buttons[static_cast<std::size_t>(slot - 1)];
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, button, slot](const QPoint& at) {
                    QMenu* menu = volumeMenu(slot, button);
                    // The menu is deleted once it closes, so each right click builds a fresh one
                    // showing the current volume.
                    menu->setAttribute(Qt::WA_DeleteOnClose);
                    menu->popup(button->mapToGlobal(at));
                });
    }
}

QMenu* EvenLoudness::volumeMenu(int slot, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("volumeMenu"));
    const int volume = PhraseLoudness::volume(m_context.settings, slot);
    // A volume of 3 shows "Volume +3 dB" and -3 shows "Volume -3 dB", the minus coming from the
    // number itself; 0 shows "Volume 0 dB".
    QAction* shown = menu->addAction(QStringLiteral("Volume %1%2 dB")
                                         .arg(volume > 0 ? QStringLiteral("+") : QString())
                                         .arg(volume));
    shown->setEnabled(false);
    menu->addSeparator();
    // Reads the setting again when clicked, so the step starts from the stored volume rather than
    // the one shown when the menu was built.
    QAction* louder = menu->addAction(QStringLiteral("Louder"), this, [this, slot] {
        changeVolume(slot, PhraseLoudness::volume(m_context.settings, slot) +
                               PhraseLoudness::VolumeStepDb);
    });
    // Each step is offered only while the shown volume is inside ±MaxVolumeDb; Reset is offered
    // only when a volume is set.
    louder->setEnabled(volume < PhraseLoudness::MaxVolumeDb);
    QAction* softer = menu->addAction(QStringLiteral("Softer"), this, [this, slot] {
        changeVolume(slot, PhraseLoudness::volume(m_context.settings, slot) -
                               PhraseLoudness::VolumeStepDb);
    });
    softer->setEnabled(volume > -PhraseLoudness::MaxVolumeDb);
    QAction* reset =
        menu->addAction(QStringLiteral("Reset"), this, [this, slot] { changeVolume(slot, 0); });
    reset->setEnabled(volume != 0);
    return menu;
}

void EvenLoudness::changeVolume(int slot, int db)
{
    PhraseLoudness::setVolume(m_context.settings, slot, db);
    // A phrase that is not measured yet gets its volume once it is.
    m_keeper->measureIfNeeded(slot);
}

// QPointer turns null once WA_DeleteOnClose deletes a closed dialog, so a later call builds a new
// one; while one is open it is only raised and activated.
LoudnessTargetDialog* EvenLoudness::openTargetDialog(QWidget* parent)
{
    if (!m_targetDialog) {
        m_targetDialog = new LoudnessTargetDialog(m_context.settings, parent);
        m_targetDialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_targetDialog->show();
    m_targetDialog->raise();
    m_targetDialog->activateWindow();
    return m_targetDialog;
}
