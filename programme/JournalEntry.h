// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// What the training journal keeps. Instants are milliseconds since the
// epoch, UTC; the local offset at a stretch's start is kept beside it so that
// a day reads as the owner lived it, even after a move to another zone.
namespace Journal {

// Who started a stretch of sound, and how it ended. The texts are what the
// journal's file holds: they never change once written.
enum class Source { Hand, Programme, Lesson };
enum class Ending {
    StopButton,
    OtherPhrase,
    MenuCommand,
    PhaseEnd,
    LessonEnd,
    QuietHours,
    DailyLimit,
    Quit,
    CrashRecovered,
};
enum class MissedWhy { NotRunning, SoundBusy, RecorderOpen, QuietHours, DailyLimit };

QString code(Source source);
QString code(Ending ending);
QString code(MissedWhy why);
// Unknown texts (a newer program wrote them) read as nothing.
std::optional<Source> sourceFromCode(const QString& text);
std::optional<Ending> endingFromCode(const QString& text);
std::optional<MissedWhy> missedFromCode(const QString& text);

// For the owner's eyes: "By hand", "Stop button", "Parlavo was not running"...
QString label(Source source);
QString label(Ending ending);
QString label(MissedWhy why);

// A stretch of one phrase repeating, from its first sound to its stop.
struct Stretch {
    qint64 id = 0;
    qint64 startMs = 0;
    // The end, or while it still sounds (or after a crash, before the next
    // start) the last minute mark.
    qint64 endMs = 0;
    bool open = false;
    int utcOffsetSecs = 0;
    QString phrase;
    QString file;
    int slot = 0;
    Source source = Source::Hand;
    std::optional<Ending> ending;
    int pauseMs = 0;

    bool operator==(const Stretch&) const = default;
};

// A lesson of the timetable that did not sound.
struct MissedLesson {
    qint64 id = 0;
    qint64 startMs = 0;
    qint64 endMs = 0;
    int utcOffsetSecs = 0;
    QString phrase; // the slot's name, or "Play list"
    int slot = 0;   // 0: the play list in turn
    MissedWhy why = MissedWhy::NotRunning;

    bool operator==(const MissedLesson&) const = default;
};

// Something the bird said while Parlavo listened, and the clip of it.
struct HeardAttempt {
    qint64 id = 0;
    qint64 startMs = 0;
    qint64 lengthMs = 0;
    int utcOffsetSecs = 0;
    QString phrase;   // the phrase it is most like; empty: like none of them
    double score = 0; // 0 to 1
    QString clip;     // the clip's file
    qint64 clipBytes = 0;
    bool starred = false; // kept when room is made for new clips

    bool operator==(const HeardAttempt&) const = default;
};

} // namespace Journal
