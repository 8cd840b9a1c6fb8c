// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalEntry.h"
#include "JournalOutcome.h"

#include <QList>
#include <QObject>
#include <QThread>
#include <atomic>

// What the journal window reads at once: a span of days for the chart, the
// totals and the export, and the day whose entries it lists.
struct JournalReading {
    struct Asked {
        int serial = 0;
        // The span is read with the day; the day alone when only it changed.
        bool span = false;
        qint64 spanFromMs = 0;
        qint64 spanToMs = 0;
        qint64 dayFromMs = 0;
        qint64 dayToMs = 0;
    };
    Asked asked;

    // The file could be read; else why not, and whether there is one at all.
    bool open = false;
    JournalOutcome unreadable;
    bool fileThere = false;

    // The span's entries, and what went wrong reading its stretches.
    JournalOutcome spanProblem;
    QList<Journal::Stretch> spanStretches;
    QList<Journal::MissedLesson> spanMissed;
    QList<Journal::HeardAttempt> spanHeard;

    QList<Journal::Stretch> dayStretches;
    QList<Journal::MissedLesson> dayMissed;
    QList<Journal::HeardAttempt> dayHeard;
};

// Reads the journal on a thread of its own, through a read-only connection
// of its own, so that the window's thread never waits for the disk or for a
// lock another program holds. Readings come back in the order they were
// asked; one that had not begun when a later one was asked is skipped, so
// each reading asked must cover all that those before it were asked for. A
// file that cannot be opened is tried again at each reading of a span.
class JournalReader : public QObject {
    Q_OBJECT
public:
    explicit JournalReader(const QString& path, QObject* parent = nullptr);
    // Waits for the reading under way; those not begun are dropped.
    ~JournalReader() override;

    void read(const JournalReading::Asked& asked);

signals:
    void done(const JournalReading& reading);

private:
    class Worker;
    QThread m_thread;
    Worker* m_worker = nullptr;
    // The serial of the latest reading asked.
    std::atomic<int> m_latest{0};
};
