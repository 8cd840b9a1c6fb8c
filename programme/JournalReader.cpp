// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalReader.h"

#include "JournalDatabase.h"

#include <QFileInfo>
#include <QMetaObject>

#include <climits>

namespace {

// Each connection needs a name of its own. The atomic counter gives readers made on any thread
// distinct names: journal-reader-0, journal-reader-1, and so on.
QString uniqueReaderName()
{
    static std::atomic<int> next{0};
    return QStringLiteral("journal-reader-%1").arg(next++);
}

} // namespace

// Lives on the reader's thread, as its connection must.
class JournalReader::Worker : public QObject {
public:
    explicit Worker(const QString& path) : m_db(path, uniqueReaderName()) {}

    JournalReading read(const JournalReading::Asked& asked)
    {
        JournalReading reading;
        reading.asked = asked;
        if (asked.span) {
            // Opening is tried only when a span is asked. A reading of the day alone from a file
            // not yet open comes back with open false and empty lists.
            if (!m_db.isOpen()) {
                reading.unreadable = m_db.openForReading();
                reading.fileThere = QFileInfo::exists(m_db.path());
            }
            if (m_db.isOpen()) {
                reading.spanStretches = m_db.stretches(asked.spanFromMs, asked.spanToMs);
                // spanProblem is taken straight after the stretches are read, so it tells only of
                // them.
                reading.spanProblem = m_db.lastProblem();
                // A journal from before listening has no attempts to read
                // until the writer brings it up to date: no trouble to tell.
                reading.spanHeard = m_db.heardAttempts(asked.spanFromMs, asked.spanToMs);
                reading.spanMissed = m_db.missedLessons(asked.spanFromMs, asked.spanToMs);
            }
        }
        // This reports the connection's state after any attempt to open it above.
        reading.open = m_db.isOpen();
        if (reading.open) {
            reading.dayHeard = m_db.heardAttempts(asked.dayFromMs, asked.dayToMs);
            reading.dayStretches = m_db.stretches(asked.dayFromMs, asked.dayToMs);
            reading.dayMissed = m_db.missedLessons(asked.dayFromMs, asked.dayToMs);
        }
        return reading;
    }

private:
    JournalDatabase m_db;
};

JournalReader::JournalReader(const QString& path, QObject* parent)
    : QObject(parent), m_worker(new Worker(path))
{
    m_thread.setObjectName(QStringLiteral("journal-reader"));
    m_worker->moveToThread(&m_thread);
    m_thread.start(QThread::LowPriority);
}

JournalReader::~JournalReader()
{
    // No serial is above INT_MAX, so every reading still queued returns without reading. The
    // delete is queued behind them, so it runs only after the reading under way ends.
    m_latest = INT_MAX;
    // The connection is closed on the thread that opened it.
    Worker* w = m_worker;
    QMetaObject::invokeMethod(
        m_worker, [w] { delete w; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void JournalReader::read(const JournalReading::Asked& asked)
{
    // m_latest is set before the job is queued. If readings 3 and 4 are asked before 3 begins, 3
    // finds 4 above its serial and skips, and only 4 is read. This relies on serials rising with
    // each reading asked.
    m_latest = asked.serial;
    Worker* w = m_worker;
    QMetaObject::invokeMethod(m_worker, [this, w, asked] {
        if (asked.serial < m_latest)
            return;
        const JournalReading reading = w->read(asked);
        // The reading is copied into the lambda and queued back to this object, so done is emitted
        // on the thread the reader lives on, not on the worker's.
        QMetaObject::invokeMethod(this, [this, reading] { emit done(reading); });
    });
}
