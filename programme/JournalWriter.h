// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipStore.h"
#include "JournalDatabase.h"
#include "JournalEntry.h"

#include <QObject>
#include <QThread>
#include <functional>

// Writes the journal on a thread of its own, in the order it was asked, so
// that nothing on the window's thread ever waits for the disk. The file is
// made when there is first something to keep. At most one
// stretch is open at a time: the one sounding.
//
// Trouble with the file (it cannot be opened, is read-only, full, locked by
// another program, damaged) is told once a run through trouble(); play goes
// on, and what cannot be written is dropped.
//
// The clips of heard attempts are in the clip folder beside the file, whose
// store learns from the file at the start which clips its attempts name.
class JournalWriter : public QObject {
    Q_OBJECT
public:
    explicit JournalWriter(const QString& path, QObject* parent = nullptr);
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

    // Returns once everything asked before has been written (or dropped).
    void flush();

    const QString& path() const { return m_path; }
    ClipStore& clips() { return m_clips; }

    // The owner's words for a problem.
    static QString message(const JournalDatabase::Outcome& outcome);

signals:
    // Once a run at most.
    void trouble(const QString& message);
    // Something was written: readers may look again.
    void changed();

private:
    class Worker;
    // Runs `write` on the writer's thread, the file opened first if need
    // be; only when it could be opened unless `withoutFile`. False from it
    // is trouble; true tells readers to look again when `announce`.
    void post(std::function<bool(Worker&)> write, bool announce = true, bool withoutFile = false);
    void openOnWorker(Worker& w);
    // Tells the clip store what the file's attempts say of their clips.
    void learnClips(Worker& w, bool fileWasThere);
    void report(const JournalDatabase::Outcome& outcome);

    QString m_path;
    ClipStore m_clips;
    QThread m_thread;
    Worker* m_worker = nullptr;
    bool m_troubleTold = false;
};
