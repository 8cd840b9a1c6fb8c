// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QDoubleSpinBox;
class SettingsStore;

// The loudness every measured phrase plays at, set by the owner: each
// change is stored at once, and the settings announce it to the player, so
// the phrase repeating takes it from its next repetition. Nothing to
// confirm; Close closes.
class LoudnessTargetDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoudnessTargetDialog(SettingsStore& settings, QWidget* parent = nullptr);

private:
    void store(double lufs);

    SettingsStore& m_settings;
    QDoubleSpinBox* m_target = nullptr;
};
