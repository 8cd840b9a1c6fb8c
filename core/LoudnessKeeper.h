// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class SettingsStore;
class SoundAnalysis;

// Keeps every slot's loudness measured: a slot whose file has no
// measurement, or has changed since, is measured in the background and the
// result stored beside the slot. Until then the phrase plays as it is.
class LoudnessKeeper : public QObject {
    Q_OBJECT
public:
    // Without an analysis nothing is ever measured.
    LoudnessKeeper(SettingsStore& settings, SoundAnalysis* analysis, QObject* parent = nullptr);

    void measureIfNeeded(int slot);

signals:
    void measured(int slot);

private:
    SettingsStore& m_settings;
    SoundAnalysis* m_analysis;
    QSet<QString> m_running; // paths with stamps
};
