// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <array>

struct AppContext;
class LoudnessKeeper;
class LoudnessTargetDialog;
class PhraseButton;
class QMenu;
class RepeatLoop;

// Every phrase played at the same loudness: each slot's file is measured
// when it is imported, recorded or first played, and the owner sets a
// phrase's own volume in its button's context menu.
class EvenLoudness : public QObject {
    Q_OBJECT
public:
    EvenLoudness(AppContext& context, RepeatLoop& loop, const std::array<PhraseButton*, 8>& buttons,
                 QObject* parent);

    // The context menu of phrase button `slot`: "Louder", "Softer", "Reset".
    QMenu* volumeMenu(int slot, QWidget* parent);
    LoudnessKeeper& keeper() { return *m_keeper; }
    // The loudness every phrase plays at, in a small window of its own; one
    // at a time.
    LoudnessTargetDialog* openTargetDialog(QWidget* parent);

private:
    void changeVolume(int slot, int db);

    AppContext& m_context;
    RepeatLoop& m_loop;
    LoudnessKeeper* m_keeper;
    QPointer<LoudnessTargetDialog> m_targetDialog;
};
