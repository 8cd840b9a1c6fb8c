// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <functional>

class QDoubleSpinBox;
class SettingsStore;

// The loudness every measured phrase plays at, set by the owner: each
// change is stored at once and `changed` runs, so the phrase repeating
// takes it from its next repetition. Nothing to confirm; Close closes.
class LoudnessTargetDialog : public QDialog {
    Q_OBJECT
public:
    LoudnessTargetDialog(SettingsStore& settings, std::function<void()> changed,
                         QWidget* parent = nullptr);

private:
    void store(double lufs);

    SettingsStore& m_settings;
    std::function<void()> m_changed;
    QDoubleSpinBox* m_target = nullptr;
};
