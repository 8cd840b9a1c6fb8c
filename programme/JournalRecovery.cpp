// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalRecovery.h"

#include "JournalEntry.h"
#include "JournalSchema.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QString JournalRecovery::badCopyPath(const QString& path, const QDateTime& when)
{
    return path + QStringLiteral(".bad-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

JournalOutcome JournalRecovery::prepareForWriting(QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return JournalOutcome::of(query.lastError());
    // In write-ahead mode this survives any crash of the program; only a
    // power cut may take the last transactions.
    if (!query.exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
        return JournalOutcome::of(query.lastError());
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next())
        return JournalOutcome::of(query.lastError());
    if (query.value(0).toString() != QLatin1String("ok"))
        return {JournalProblem::Corrupt, query.value(0).toString(), {}};
    query.finish();
    JournalOutcome migrated = JournalSchema::migrate(db);
    if (!migrated.ok())
        return migrated;
    // Stretches a crash or kill left open end at their last minute mark.
    if (!query.exec(QStringLiteral("UPDATE stretch SET end_ms = mark_ms, ending = '%1'"
                                   " WHERE end_ms IS NULL")
                        .arg(Journal::code(Journal::Ending::CrashRecovered))))
        return JournalOutcome::of(query.lastError());
    return {};
}

bool JournalRecovery::moveAside(const QString& path, QString* keptCopy)
{
    const QString bad = badCopyPath(path, QDateTime::currentDateTime());
    if (QFileInfo::exists(bad) || !QFile::rename(path, bad))
        return false;
    // The write-ahead log and its index belong to the damaged file.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(path + suffix))
            QFile::rename(path + suffix, bad + suffix);
    }
    *keptCopy = bad;
    return true;
}
