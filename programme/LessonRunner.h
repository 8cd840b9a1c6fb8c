// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LessonPlanner.h"
#include "RepeatLoop.h"
#include "SoundGate.h"

#include <QObject>
#include <functional>
#include <optional>

class Dialogs;
class SettingsStore;
class TimeSource;
class Timer;

// Plays the lesson timetable while the program runs: each lesson through the
// repeat loop, as manual play does, from its minute for its length. The
// user's own play, a running programme and the recorder come first; the quiet
// hours and the daily limit keep lessons silent. The first to read the
// settings file at start, it tells once a run what in it is not read as it
// stands (SettingsReport).
class LessonRunner : public QObject {
    Q_OBJECT
public:
    struct Busy {
        // A programme runs (in play or in silence): the user's timetable.
        std::function<bool()> programmeRunning;
        std::function<bool()> recorderOpen;
    };

    LessonRunner(SettingsStore& settings, TimeSource& time, RepeatLoop& loop, SoundGate& gate,
                 Dialogs& dialogs, Busy busy, QObject* parent = nullptr);

    // Reads the timetable afresh (the Lessons window saved it) and looks again.
    void reload();
    // Looks again now: the sound became free, the recorder closed.
    void check();

    const std::optional<LessonPlanner::Occurrence>& lessonPlaying() const { return m_playing; }

signals:
    // A lesson began to sound, or its sound ended (any way).
    void lessonStarted(const LessonPlanner::Occurrence& lesson);
    void lessonEnded();
    void lessonMissed(const LessonPlanner::Occurrence& lesson, LessonPlanner::Missed why);

private:
    LessonPlanner::Blocked blocked() const;
    int slotFor(const Lesson& lesson);
    void start(const LessonPlanner::Occurrence& occurrence);
    void endSound(RepeatLoop::StopReason reason);
    void onStopped(RepeatLoop::StopReason reason);
    void onGate(SoundGate::State state);
    void armFor(const QDateTime& now);

    SettingsStore& m_settings;
    TimeSource& m_time;
    RepeatLoop& m_loop;
    SoundGate& m_gate;
    Dialogs& m_dialogs;
    Busy m_busy;
    Timer* m_look = nullptr;
    LessonPlanner m_planner;
    std::optional<RepeatLoop::Source> m_sounding;
    std::optional<LessonPlanner::Occurrence> m_playing;
    int m_pauseBefore = 1000;
    bool m_ending = false;
    bool m_reportedSkipped = false;
};
