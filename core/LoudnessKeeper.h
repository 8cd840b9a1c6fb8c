// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class SettingsStore;
class SoundAnalysis;

// Keeps every slot's loudness measured: a slot whose file has no
// measurement, or has changed since, is measured in the background and the
// result kept in the program's data, which announces it to the player. Until
// then the phrase plays as it is.
class LoudnessKeeper : public QObject {
    Q_OBJECT
public:
    // Without an analysis nothing is ever measured.
    LoudnessKeeper(const SettingsStore& settings, SettingsStore& data, SoundAnalysis* analysis,
                   QObject* parent = nullptr);

    void measureIfNeeded(int slot);

signals:
    void measured(int slot);

private:
    const SettingsStore& m_settings;
    SettingsStore& m_data;
    SoundAnalysis* m_analysis;
    QSet<QString> m_running; // paths with stamps
};
