// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalWriter.h"

#include <QFileInfo>
#include <QMetaObject>

#include <utility>

// Lives on the writer's thread, as its connection must.
class JournalWriter::Worker : public QObject {
public:
    explicit Worker(const QString& path) : m_db(path, QStringLiteral("journal-writer")) {}

    JournalDatabase m_db;
    qint64 m_openStretch = 0;
    bool m_tried = false;
    bool m_opened = false;
    // A damaged file was moved aside: its attempts are not this file's.
    bool m_begunAfresh = false;
    // Clips that went whose entries could not be removed yet.
    QStringList m_goneClips;
};

JournalWriter::JournalWriter(const QString& path, QObject* parent)
    : QObject(parent), m_path(path), m_clips(ClipStore::folderIn(QFileInfo(path).absolutePath())),
      m_worker(new Worker(path))
{
    m_thread.setObjectName(QStringLiteral("journal"));
    m_worker->moveToThread(&m_thread);
    m_thread.start(QThread::LowPriority);
    // A journal left by an earlier run is opened at once, so that a stretch
    // a crash left open is closed before anyone reads it; a new one is only
    // made when there is something to keep.
    const QFileInfo file(path);
    const bool there = file.exists() || file.isSymLink();
    Worker* w = m_worker;
    QMetaObject::invokeMethod(m_worker, [this, w, there] {
        if (there)
            openOnWorker(*w);
        learnClips(*w, there);
    });
}

void JournalWriter::openOnWorker(Worker& w)
{
    w.m_tried = true;
    const JournalDatabase::Outcome outcome = w.m_db.openForWriting();
    w.m_opened = w.m_db.isOpen();
    w.m_begunAfresh = !outcome.keptCopy.isEmpty();
    if (!outcome.ok())
        QMetaObject::invokeMethod(this, [this, outcome] { report(outcome); });
    if (w.m_opened)
        QMetaObject::invokeMethod(this, &JournalWriter::changed);
}

void JournalWriter::learnClips(Worker& w, bool fileWasThere)
{
    std::optional<QList<ClipStore::Row>> rows;
    if (!fileWasThere) {
        rows.emplace(); // no attempt names any clip
    } else if (w.m_opened) {
        if (!w.m_begunAfresh)
            rows = w.m_db.clipRows();
    } else {
        // Read where it cannot be written (read-only, locked, full).
        JournalDatabase reader(m_path, QStringLiteral("journal-clips"));
        if (reader.openForReading().ok())
            rows = reader.clipRows();
    }
    if (rows)
        m_clips.learn(*rows);
}

JournalWriter::~JournalWriter()
{
    // The connection must be closed on the thread that opened it.
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { delete w; }, Qt::BlockingQueuedConnection);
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
        if (!outcome.keptCopy.isEmpty())
            return QStringLiteral("The training journal was damaged, so a new one was begun. "
                                  "The damaged file was kept beside it as %1.")
                .arg(name);
        break;
    case JournalDatabase::Problem::Full:
        return QStringLiteral("The training journal cannot be written: the disk is full. "
                              "Parlavo plays as always; this sound is not kept in the journal.");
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
    if (m_troubleTold || outcome.ok())
        return;
    m_troubleTold = true;
    emit trouble(message(outcome));
}

void JournalWriter::post(std::function<bool(Worker&)> write, bool announce, bool withoutFile)
{
    Worker* w = m_worker;
    QMetaObject::invokeMethod(m_worker, [this, w, write = std::move(write), announce, withoutFile] {
        if (!w->m_tried)
            openOnWorker(*w);
        if (!w->m_opened && !withoutFile)
            return;
        if (!write(*w)) {
            const JournalDatabase::Outcome problem = w->m_db.lastProblem();
            QMetaObject::invokeMethod(this, [this, problem] { report(problem); });
        } else if (announce && w->m_opened) {
            QMetaObject::invokeMethod(this, &JournalWriter::changed);
        }
    });
}

void JournalWriter::beginStretch(const Journal::Stretch& stretch)
{
    post([stretch](Worker& w) {
        w.m_openStretch = w.m_db.beginStretch(stretch);
        return w.m_openStretch != 0;
    });
}

void JournalWriter::markStretch(qint64 markMs)
{
    // Only a crash reads marks: readers need not look again.
    post(
        [markMs](Worker& w) {
            return w.m_openStretch == 0 || w.m_db.markStretch(w.m_openStretch, markMs);
        },
        false);
}

void JournalWriter::endStretch(qint64 endMs, Journal::Ending ending)
{
    post([endMs, ending](Worker& w) {
        const qint64 id = std::exchange(w.m_openStretch, 0);
        return id == 0 || w.m_db.endStretch(id, endMs, ending);
    });
}

void JournalWriter::addMissed(const Journal::MissedLesson& missed)
{
    post([missed](Worker& w) { return w.m_db.addMissed(missed); });
}

void JournalWriter::forgetBefore(qint64 ms)
{
    post([ms](Worker& w) { return w.m_db.forgetBefore(ms) >= 0; });
}

void JournalWriter::addHeard(const Journal::HeardAttempt& heard, qint64 limitBytes)
{
    post(
        [this, heard, limitBytes](Worker& w) {
            bool written = true;
            if (w.m_opened) {
                written = w.m_db.addHeard(heard) != 0;
                if (written && heard.starred)
                    m_clips.setStarred(heard.clip, true);
            }
            // The room holds whether or not the entry could be written.
            w.m_goneClips += m_clips.makeRoom(limitBytes);
            if (!w.m_opened || w.m_goneClips.isEmpty())
                return written;
            if (!w.m_db.removeHeardClips(w.m_goneClips))
                return false;
            w.m_goneClips.clear();
            return written;
        },
        true, true);
}

void JournalWriter::setStarred(qint64 id, bool starred)
{
    post([this, id, starred](Worker& w) {
        if (!w.m_db.setStarred(id, starred))
            return false;
        m_clips.setStarred(w.m_db.heardClip(id), starred);
        return true;
    });
}

void JournalWriter::removeHeard(qint64 id, const QString& clip)
{
    post([this, id, clip](Worker& w) {
        m_clips.remove(clip);
        return w.m_db.removeHeard(id);
    });
}

void JournalWriter::flush()
{
    if (m_thread.isRunning())
        QMetaObject::invokeMethod(
            m_worker, [] {}, Qt::BlockingQueuedConnection);
}
