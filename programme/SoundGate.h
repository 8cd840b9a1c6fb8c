// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LessonSettings.h"
#include "RepeatLoop.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTimeZone>
#include <optional>

class SettingsStore;
class TimeSource;
class Timer;

// Whether unattended play (a programme, a lesson) may sound now: not in the
// quiet hours, and not once the day's minutes of sound have reached the daily
// limit. When the quiet hours begin it silences the phrase that repeats,
// whoever started it; one clicked in them plays all the same. It counts every
// minute the phrase player sounds, whoever started it, and keeps the day's
// count in the program's data (not the owner's settings) so that a restart
// goes on from it; from zero when the data holds no count of today.
class SoundGate : public QObject {
    Q_OBJECT
public:
    enum class State { Open, QuietHours, DailyLimit };

    SoundGate(const SettingsStore& settings, SettingsStore& data, TimeSource& time,
              RepeatLoop& loop, QObject* parent = nullptr);

    // The quiet hours and the limit as stored now.
    void reload();

    State state() const { return m_state; }
    // The status a programme shows while the gate is shut, e.g.
    // "Quiet hours until 07:00".
    QString statusText() const;
    // Milliseconds of sound today so far.
    qint64 soundToday() const;
    const QuietHours& quietHours() const { return m_quiet; }
    const DailyLimit& dailyLimit() const { return m_limit; }

    // Manual play past the limit is asked about once a day.
    bool manualPlayAllowedPastLimit() const { return m_pastLimitDay == today(); }
    void allowManualPlayPastLimit() { m_pastLimitDay = today(); }

signals:
    void stateChanged(SoundGate::State state);

private:
    QDateTime now() const;
    QDate today() const;
    QTimeZone zone() const;
    void update();
    void onStarted();
    void onStopped();
    void rollOver();
    void store();

    const SettingsStore& m_settings;
    SettingsStore& m_data;
    TimeSource& m_time;
    RepeatLoop& m_loop;
    Timer* m_wake = nullptr;
    QuietHours m_quiet;
    DailyLimit m_limit;
    State m_state = State::Open;
    QDate m_day;
    qint64 m_usedMs = 0;
    std::optional<QDateTime> m_soundingSince;
    QDate m_pastLimitDay;
};
