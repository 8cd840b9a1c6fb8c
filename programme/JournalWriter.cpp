// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalWriter.h"

#include "TimeSource.h"
#include "Timer.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QStorageInfo>

#include <deque>
#include <optional>
#include <utility>

// Lives on the writer's thread, as its connection must.
class JournalWriter::Worker : public QObject {
public:
    // The connection has a name of its own, apart from "journal-clips" used by learnClips.
    explicit Worker(const QString& path)
        : m_db(path, QStringLiteral("journal-writer")), m_folder(QFileInfo(path).absolutePath())
    {
    }

    JournalDatabase m_db;
    QString m_folder;
    // The id of the stretch begun and not ended; 0 when there is none or its begin failed.
    qint64 m_openStretch = 0;
    // Set by the first attempt to open, so writeOnWorker and addHeard open at most once.
    bool m_tried = false;
    bool m_opened = false;
    // A damaged file was moved aside (to `m_keptCopy`): its attempts are
    // not this file's.
    bool m_begunAfresh = false;
    QString m_keptCopy;
    // Clips that went whose entries could not be removed yet.
    QStringList m_goneClips;
    // While the disk is full: the changes not yet written, oldest first.
    bool m_waitingForRoom = false;
    std::deque<Change> m_waiting;
    // Free bytes in the journal's folder, or -1 when they cannot be measured; judged never calls
    // -1 full.
    RoomGauge m_room = [](const QString& folder) {
        const QStorageInfo disk(folder);
        return disk.isValid() ? disk.bytesAvailable() : qint64(-1);
    };

    void keep(Change change)
    {
        // A mark that follows a waiting mark replaces it, so only the latest time is kept. Once
        // MostWaiting changes wait, further changes are dropped.
        if (change.mark && !m_waiting.empty() && m_waiting.back().mark)
            m_waiting.back() = std::move(change);
        else if (m_waiting.size() < static_cast<std::size_t>(MostWaiting))
            m_waiting.push_back(std::move(change));
    }
};

JournalWriter::JournalWriter(const QString& path, TimeSource& time, QObject* parent)
    : QObject(parent), m_path(path), m_clips(ClipStore::folderIn(QFileInfo(path).absolutePath())),
      m_worker(new Worker(path)), m_tryAgain(time.createTimer(this))
{
    m_tryAgain->setInterval(TryAgainEvery);
    // The timer ticks on the owner's thread; each tick hands the retry to the worker's thread.
    connect(m_tryAgain, &Timer::tick, this, [this] {
        Worker* w = m_worker;
        QMetaObject::invokeMethod(m_worker, [this, w] { tryAgainOnWorker(*w); });
    });
    m_thread.setObjectName(QStringLiteral("journal"));
    // Moved before the thread starts, so every call queued to the worker runs on the journal
    // thread.
    m_worker->moveToThread(&m_thread);
    m_thread.start(QThread::LowPriority);
    // A journal left by an earlier run is opened at once, so that a stretch
    // a crash left open is closed before anyone reads it; a new one is only
    // made when there is something to keep.
    const QFileInfo file(path);
    // A symbolic link counts as a file that is there even when it points at nothing.
    const bool there = file.exists() || file.isSymLink();
    Worker* w = m_worker;
    QMetaObject::invokeMethod(m_worker, [this, w, there] {
        if (there)
            openOnWorker(*w);
        // learnClips is called whether or not the file was opened, on the worker's thread.
        learnClips(*w, there);
    });
}

void JournalWriter::openOnWorker(Worker& w)
{
    w.m_tried = true;
    const JournalDatabase::Outcome outcome = problemOnWorker(w, w.m_db.openForWriting());
    w.m_opened = w.m_db.isOpen();
    // A kept copy means the damaged file was moved aside and a new journal begun.
    w.m_begunAfresh = !outcome.keptCopy.isEmpty();
    w.m_keptCopy = outcome.keptCopy;
    if (!outcome.ok())
        QMetaObject::invokeMethod(this, [this, outcome] { report(outcome); });
    // No room to open: changes from now on wait in memory and the timer tries again.
    if (!w.m_opened && outcome.problem == JournalDatabase::Problem::Full)
        waitForRoomOnWorker(w);
    if (w.m_opened)
        QMetaObject::invokeMethod(this, &JournalWriter::changed);
}

void JournalWriter::learnClips(Worker& w, bool fileWasThere)
{
    std::optional<QList<ClipStore::Row>> rows;
    // No file: an empty list. Opened: the file's clips, or none if it was begun afresh. Not
    // opened: a reading connection of its own. If even that fails, the store is told nothing.
    if (!fileWasThere) {
        rows.emplace(); // no attempt names any clip
    } else if (w.m_opened) {
        if (w.m_begunAfresh) {
            // The new journal names none of the clips the damaged one did:
            // they stay with its copy, where its owner can still find them.
            m_clips.setAside(w.m_keptCopy + QStringLiteral("-heard"));
            rows.emplace();
        } else {
            rows = w.m_db.clipRows();
        }
    } else {
        // Read where it cannot be written (read-only, locked, full).
        JournalDatabase reader(m_path, QStringLiteral("journal-clips"));
        if (reader.openForReading().ok())
            rows = reader.clipRows();
    }
    if (rows)
        m_clips.learn(*rows);
}

void JournalWriter::removeGoneClipsOnWorker(Worker& w)
{
    // Gone clips wait while the file is closed or waiting for room; tryAgainOnWorker calls this
    // again once room is back.
    if (w.m_goneClips.isEmpty() || !w.m_opened || w.m_waitingForRoom)
        return;
    // Cleared only on success; after a failure the names stay for the next try.
    if (w.m_db.removeHeardClips(w.m_goneClips)) {
        w.m_goneClips.clear();
        QMetaObject::invokeMethod(this, &JournalWriter::changed);
        return;
    }
    const JournalDatabase::Outcome problem = problemOnWorker(w, w.m_db.lastProblem());
    QMetaObject::invokeMethod(this, [this, problem] { report(problem); });
}

JournalDatabase::Outcome JournalWriter::judged(const JournalDatabase::Outcome& outcome,
                                               qint64 roomBytes)
{
    using P = JournalDatabase::Problem;
    JournalDatabase::Outcome judged = outcome;
    // A general failure counts as Full when measured room is below FullBelowBytes; room of -1 is
    // never taken as Full.
    if ((outcome.problem == P::Failed || outcome.problem == P::CannotOpen) && roomBytes >= 0 &&
        roomBytes < FullBelowBytes)
        judged.problem = P::Full;
    return judged;
}

JournalDatabase::Outcome JournalWriter::problemOnWorker(Worker& w,
                                                        const JournalDatabase::Outcome& outcome)
{
    using P = JournalDatabase::Problem;
    // Only Failed and CannotOpen are measured against the disk; other problems pass unchanged.
    if (outcome.problem != P::Failed && outcome.problem != P::CannotOpen)
        return outcome;
    return judged(outcome, w.m_room(w.m_folder));
}

void JournalWriter::waitForRoomOnWorker(Worker& w)
{
    // exchange makes repeated calls start the timer only once.
    if (std::exchange(w.m_waitingForRoom, true))
        return;
    // The timer belongs to the owner's thread, so it is switched on from there.
    QMetaObject::invokeMethod(this, [this] { m_tryAgain->setEnabled(true); });
}

void JournalWriter::tryAgainOnWorker(Worker& w)
{
    if (!w.m_waitingForRoom)
        return;
    if (!w.m_opened) {
        const JournalDatabase::Outcome outcome = problemOnWorker(w, w.m_db.openForWriting());
        w.m_opened = w.m_db.isOpen();
        // Still full: everything stays waiting for the next tick.
        if (!w.m_opened && outcome.problem == JournalDatabase::Problem::Full)
            return;
        if (!outcome.ok())
            QMetaObject::invokeMethod(this, [this, outcome] { report(outcome); });
        if (!w.m_opened)
            w.m_waiting.clear(); // something else stands in the way now
    }
    bool written = false;
    // Oldest first. A Full failure stops at that change, leaving it and all later ones waiting in
    // order.
    while (!w.m_waiting.empty()) {
        if (w.m_waiting.front().write(w)) {
            // changed is sent once at the end, and only if a written change asks for readers to be
            // told.
            written = written || w.m_waiting.front().announce;
        } else {
            const JournalDatabase::Outcome problem = problemOnWorker(w, w.m_db.lastProblem());
            if (problem.problem == JournalDatabase::Problem::Full)
                break;
            // Other trouble drops the change, as it would have at first.
            QMetaObject::invokeMethod(this, [this, problem] { report(problem); });
        }
        // A change is popped whether it was written or dropped.
        w.m_waiting.pop_front();
    }
    if (written)
        QMetaObject::invokeMethod(this, &JournalWriter::changed);
    // Changes still waiting: the timer keeps ticking.
    if (!w.m_waiting.empty())
        return;
    w.m_waitingForRoom = false;
    QMetaObject::invokeMethod(this, [this] { m_tryAgain->setEnabled(false); });
    // Room is back, so clips that went while waiting are removed from the file now.
    removeGoneClipsOnWorker(w);
}

JournalWriter::~JournalWriter()
{
    // What waits for room has a last chance; the connection must be closed
    // on the thread that opened it.
    QMetaObject::invokeMethod(
        m_worker,
        [this, w = m_worker] {
            // Blocking: changes posted earlier run first, in queue order, then the last retry, and
            // the destructor waits for both.
            tryAgainOnWorker(*w);
            // The worker and its connection are deleted on the journal thread.
            delete w;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString JournalWriter::message(const JournalDatabase::Outcome& outcome)
{
    const QString name = QFileInfo(outcome.keptCopy).fileName();
    switch (outcome.problem) {
    case JournalDatabase::Problem::None:
        return {};
    case JournalDatabase::Problem::Corrupt:
        // Corrupt without a kept copy falls through to the general message.
        if (!outcome.keptCopy.isEmpty())
            return QStringLiteral("The training journal was damaged, so a new one was begun. "
                                  "The damaged file was kept beside it as %1.")
                .arg(name);
        break;
    case JournalDatabase::Problem::Full:
        return QStringLiteral("The training journal cannot be written: the disk is full. "
                              "Parlavo plays as always and keeps what it plays in memory; it "
                              "tries again each minute and writes it all to the journal once "
                              "there is room on the disk.");
    case JournalDatabase::Problem::Locked:
        return QStringLiteral("The training journal is in use by another program. "
                              "Parlavo plays as always; this sound is not kept in the journal.");
    case JournalDatabase::Problem::ReadOnly:
        return QStringLiteral("The training journal cannot be written: it is read-only. "
                              "Parlavo plays as always; this sound is not kept in the journal.");
    default:
        break;
    }
    return QStringLiteral("The training journal cannot be used (%1). "
                          "Parlavo plays as always; this sound is not kept in the journal.")
        .arg(outcome.detail);
}

void JournalWriter::report(const JournalDatabase::Outcome& outcome)
{
    // Only the first trouble in this writer's life is told; later ones are silent.
    if (m_troubleTold || outcome.ok())
        return;
    m_troubleTold = true;
    emit trouble(message(outcome));
}

void JournalWriter::post(Change change)
{
    Worker* w = m_worker;
    // The change is moved into the call; mutable lets it be moved again into writeOnWorker.
    QMetaObject::invokeMethod(m_worker, [this, w, change = std::move(change)]() mutable {
        writeOnWorker(*w, std::move(change));
    });
}

void JournalWriter::writeOnWorker(Worker& w, Change change)
{
    // The first change opens the file when the constructor did not, because no file was there.
    if (!w.m_tried)
        openOnWorker(w);
    if (w.m_waitingForRoom) {
        // After those that wait, in its turn.
        w.keep(std::move(change));
        return;
    }
    // Not open and not waiting for room: the change is dropped.
    if (!w.m_opened)
        return;
    if (change.write(w)) {
        if (change.announce)
            QMetaObject::invokeMethod(this, &JournalWriter::changed);
        return;
    }
    const JournalDatabase::Outcome problem = problemOnWorker(w, w.m_db.lastProblem());
    // Full: the change is kept and the timer started; the trouble is reported either way.
    if (problem.problem == JournalDatabase::Problem::Full) {
        w.keep(std::move(change));
        waitForRoomOnWorker(w);
    }
    QMetaObject::invokeMethod(this, [this, problem] { report(problem); });
}

bool JournalWriter::isWaitingForRoom() const
{
    // The timer is switched by queued calls from the worker, so this can trail the worker's state
    // by a moment.
    return m_tryAgain->isEnabled();
}

void JournalWriter::setRoomGauge(RoomGauge gauge)
{
    Worker* w = m_worker;
    QMetaObject::invokeMethod(
        m_worker, [w, gauge = std::move(gauge)]() mutable { w->m_room = std::move(gauge); });
}

void JournalWriter::beginStretch(const Journal::Stretch& stretch)
{
    post({[stretch](Worker& w) {
        // 0 when the begin failed; later marks then do nothing, and an end only clears it.
        w.m_openStretch = w.m_db.beginStretch(stretch);
        return w.m_openStretch != 0;
    }});
}

void JournalWriter::markStretch(qint64 markMs)
{
    // Only a crash reads marks: readers need not look again.
    post({[markMs](Worker& w) {
              // With no open stretch there is nothing to mark, and that counts as written.
              return w.m_openStretch == 0 || w.m_db.markStretch(w.m_openStretch, markMs);
          },
          false, true});
}

void JournalWriter::endStretch(qint64 endMs, Journal::Ending ending)
{
    post({[endMs, ending](Worker& w) {
        // With no open stretch the end counts as written and only resets the id.
        if (w.m_openStretch != 0 && !w.m_db.endStretch(w.m_openStretch, endMs, ending))
            return false;
        w.m_openStretch = 0;
        return true;
    }});
}

void JournalWriter::addMissed(const Journal::MissedLesson& missed)
{
    post({[missed](Worker& w) { return w.m_db.addMissed(missed); }});
}

void JournalWriter::forgetBefore(qint64 ms)
{
    // A negative result counts as a failure.
    post({[ms](Worker& w) { return w.m_db.forgetBefore(ms) >= 0; }});
}

void JournalWriter::addHeard(const Journal::HeardAttempt& heard, qint64 limitBytes)
{
    post({[heard, added = false](Worker& w) mutable {
        // Written again after waiting for room: the entry only once.
        if (!added && w.m_db.addHeard(heard) == 0)
            return false;
        added = true;
        return true;
    }});
    // The room holds whether or not the entry can be written, and whether
    // or not it waits for room on the disk.
    Worker* w = m_worker;
    // Queued after the change above, so on the worker it runs after the entry is written, kept
    // waiting or dropped.
    QMetaObject::invokeMethod(m_worker, [this, w, heard, limitBytes] {
        if (!w->m_tried)
            openOnWorker(*w);
        // The star reaches the store before makeRoom runs.
        if (heard.starred)
            m_clips.setStarred(heard.clip, true);
        // Clips the store gave up are added to those whose entries are to be removed.
        w->m_goneClips += m_clips.makeRoom(limitBytes);
        removeGoneClipsOnWorker(*w);
    });
}

void JournalWriter::setStarred(qint64 id, bool starred)
{
    post({[this, id, starred](Worker& w) {
        if (!w.m_db.setStarred(id, starred))
            return false;
        // The entry's clip is looked up only after the star was written.
        m_clips.setStarred(w.m_db.heardClip(id), starred);
        return true;
    }});
}

void JournalWriter::removeHeard(qint64 id, const QString& clip)
{
    post({[this, id, clip](Worker& w) {
        // The clip leaves the store before the entry is removed, whether or not that removal then
        // succeeds.
        m_clips.remove(clip);
        return w.m_db.removeHeard(id);
    }});
}

void JournalWriter::flush()
{
    // An empty blocking call returns once every change posted before it has run. It is made only
    // while the thread runs, because a stopped thread would never run it.
    if (m_thread.isRunning())
        QMetaObject::invokeMethod(
            m_worker, [] {}, Qt::BlockingQueuedConnection);
}
