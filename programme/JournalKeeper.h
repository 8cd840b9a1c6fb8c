// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalEntry.h"
#include "LessonPlanner.h"
#include "RepeatLoop.h"

#include <QObject>
#include <QTimeZone>
#include <optional>

class JournalWriter;
class SettingsStore;
class TimeSource;
class Timer;

// Turns what the repeat loop and the lesson runner announce into journal
// entries: a stretch from a phrase's start to its stop, a minute mark while
// it sounds, each missed lesson. It only hands entries to the writer, so
// play never waits for it.
class JournalKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int MarkEverySecs = 60;

    JournalKeeper(JournalWriter& writer, RepeatLoop& loop, SettingsStore& settings,
                  TimeSource& time, QObject* parent = nullptr);
    // A phrase still sounding ends here: the program is closing.
    ~JournalKeeper() override;

    // The zone whose offset is kept with each entry: the time source's.
    QTimeZone zone() const;

    void lessonMissed(const LessonPlanner::Occurrence& lesson, LessonPlanner::Missed why);

    // The stretch sounding now, as far as it has gone.
    std::optional<Journal::Stretch> sounding() const;

    static Journal::Ending endingOf(RepeatLoop::StopReason reason);
    static Journal::MissedWhy whyOf(LessonPlanner::Missed why);

private:
    void onStarted(int slot, RepeatLoop::Source source);
    void onStopped(int slot, RepeatLoop::StopReason reason);
    qint64 nowMs() const;
    int offsetAt(qint64 ms) const;

    JournalWriter& m_writer;
    RepeatLoop& m_loop;
    SettingsStore& m_settings;
    TimeSource& m_time;
    Timer* m_mark = nullptr;
    std::optional<Journal::Stretch> m_sounding;
};
