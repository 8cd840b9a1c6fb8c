// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipStore.h"
#include "JournalDatabase.h"
#include "JournalEntry.h"

#include <QObject>
#include <QThread>
#include <chrono>
#include <functional>

class TimeSource;
class Timer;

// Writes the journal on a thread of its own, in the order it was asked, so
// that nothing on the window's thread ever waits for the disk. The file is
// made when there is first something to keep. At most one
// stretch is open at a time: the one sounding.
//
// Trouble with the file (it cannot be opened, is read-only, full, locked by
// another program, damaged) is told once a run through trouble(); play goes
// on, and what cannot be written is dropped. A full disk is the exception:
// what comes meanwhile waits in memory, in order, and is written once a
// try each minute finds room again.
//
// The clips of heard attempts are in the clip folder beside the file, whose
// store learns from the file at the start which clips its attempts name.
class JournalWriter : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes TryAgainEvery{1};
    // The most changes that wait for room; later ones are dropped. A day of
    // a radio heard in the room stays within it.
    static constexpr int MostWaiting = 20'000;
    // A write that failed on a disk with less room than this failed for
    // want of room, whatever SQLite called it (it reports some of those as
    // an I/O error).
    static constexpr qint64 FullBelowBytes = 1 << 20;

    // The room left on the disk that holds `folder`, in bytes.
    using RoomGauge = std::function<qint64(const QString& folder)>;

    JournalWriter(const QString& path, TimeSource& time, QObject* parent = nullptr);
    // Writes what was asked, then ends the thread.
    ~JournalWriter() override;

    void beginStretch(const Journal::Stretch& stretch);
    void markStretch(qint64 markMs);
    void endStretch(qint64 endMs, Journal::Ending ending);
    void addMissed(const Journal::MissedLesson& missed);
    void forgetBefore(qint64 ms);
    // An attempt heard, its clip already written; then, while the clips of
    // unstarred attempts and the starred ones take more than `limitBytes`,
    // the oldest unstarred go, files and entries. The clips go even when
    // the file cannot be written.
    void addHeard(const Journal::HeardAttempt& heard, qint64 limitBytes);
    void setStarred(qint64 id, bool starred);
    // The entry, and its clip when that is one of the clip folder's.
    void removeHeard(qint64 id, const QString& clip);

    // Returns once everything asked before has been written (or dropped, or
    // set waiting for room).
    void flush();
    // Changes wait for room on the disk.
    bool isWaitingForRoom() const;
    // Stands in for the disk's room from here on.
    void setRoomGauge(RoomGauge gauge);

    const QString& path() const { return m_path; }
    ClipStore& clips() { return m_clips; }

    // The owner's words for a problem.
    static QString message(const JournalDatabase::Outcome& outcome);
    // A failure on a disk with less than FullBelowBytes left is a full disk.
    static JournalDatabase::Outcome judged(const JournalDatabase::Outcome& outcome,
                                           qint64 roomBytes);

signals:
    // Once a run at most.
    void trouble(const QString& message);
    // Something was written: readers may look again.
    void changed();

private:
    class Worker;
    struct Change {
        // False is trouble. A change that waited for room is written again
        // from its start: it must not keep half of itself.
        std::function<bool(Worker&)> write;
        // Tells readers to look again once written.
        bool announce = true;
        // Only the latest of several marks in a row need wait.
        bool mark = false;
    };
    // Runs the change on the writer's thread, the file opened first if need
    // be.
    void post(Change change);
    void openOnWorker(Worker& w);
    void writeOnWorker(Worker& w, Change change);
    void tryAgainOnWorker(Worker& w);
    // On the writer's thread: what went wrong, with a full disk told as one.
    JournalDatabase::Outcome problemOnWorker(Worker& w, const JournalDatabase::Outcome& outcome);
    void waitForRoomOnWorker(Worker& w);
    // Tells the clip store what the file's attempts say of their clips.
    void learnClips(Worker& w, bool fileWasThere);
    // Removes the entries of the clips that went, when the file can be
    // written; they are tried again with the next clip otherwise.
    void removeGoneClipsOnWorker(Worker& w);
    void report(const JournalDatabase::Outcome& outcome);

    QString m_path;
    ClipStore m_clips;
    QThread m_thread;
    Worker* m_worker = nullptr;
    Timer* m_tryAgain = nullptr;
    bool m_troubleTold = false;
};
