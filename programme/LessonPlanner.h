// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Lesson.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTimeZone>
#include <optional>

// Decides, from the wall clock alone, which lesson of the weekly timetable
// should sound now, which must wait for the sound to be free, and which were
// missed. It holds no timer: its owner asks again by nextCheck() at the
// latest, and whenever something it depends on changes. Every instant is UTC;
// the wall clock may jump (a suspend, a clock set by hand, a new time zone)
// and the answer follows.
//
// A lesson plays once a day at most. One found more than GraceSecs after its
// start (the computer slept, or the program was not running) is missed, not
// played late; one that had to wait for the user's own play, the recorder,
// the quiet hours or the daily limit plays the rest of its length once it
// may, and is missed if it never could.
class LessonPlanner {
public:
    static constexpr int GraceSecs = 5 * 60;
    // Longest time between two looks, so that a jump of the wall clock is
    // noticed within it.
    static constexpr int LongestWaitSecs = 30;

    enum class Blocked { Nothing, SoundBusy, RecorderOpen, QuietHours, DailyLimit };
    enum class Missed { NotRunning, SoundBusy, RecorderOpen, QuietHours, DailyLimit };

    struct Occurrence {
        int row = -1;
        Lesson lesson;
        QDate date; // the wall-clock day it belongs to
        QDateTime start;
        QDateTime end;
        bool operator==(const Occurrence&) const = default;
    };
    struct MissedLesson {
        Occurrence occurrence;
        Missed why;
    };
    struct Step {
        // A lesson to start now (on its own sound: the owner starts it).
        std::optional<Occurrence> start;
        // The lesson sounding must stop: its time is over, or the wall clock
        // went back before its start.
        bool stop = false;
        QList<MissedLesson> missed;
    };

    void setLessons(const QList<Lesson>& lessons);
    // `zone`: where the timetable's days and hours are read, as the wall
    // clock is now; `blocked`: why a lesson may not start now, if anything.
    Step evaluate(const QDateTime& now, const QTimeZone& zone, Blocked blocked);
    // The lesson sounding was stopped by someone else (the stop button, the
    // quiet hours, the daily limit): it is over for today.
    void lessonStopped();

    const std::optional<Occurrence>& active() const { return m_active; }
    // Lessons due that wait for the sound to be free, earliest first.
    QList<Occurrence> waiting() const;
    // When to look again at the latest.
    QDateTime nextCheck(const QDateTime& now, const QTimeZone& zone) const;

private:
    QList<Occurrence> occurrencesAround(const QDateTime& now, const QTimeZone& zone) const;
    static QString keyOf(const Occurrence& o);
    static Missed missedFor(Blocked blocked);

    QList<Lesson> m_lessons;
    std::optional<QDateTime> m_lastLook;
    std::optional<Occurrence> m_active;
    struct Waiting {
        Occurrence occurrence;
        Blocked why = Blocked::SoundBusy;
    };
    QHash<QString, Waiting> m_waiting;
    QSet<QString> m_handled;
};
