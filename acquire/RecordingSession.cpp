// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingSession.h"

#include "HeldPaths.h"

#include "FileSteps.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool samePath(const QString& a, const QString& b)
{
    // Both paths are normalised by HeldPaths first, so two spellings of one file compare equal.
    return HeldPaths::normalise(a) == HeldPaths::normalise(b);
}

} // namespace

RecordingSession::RecordingSession(QString programDir, const HeldPaths& held)
    : m_programDir(std::move(programDir)), m_held(held)
{
}

void RecordingSession::setProtectedPaths(const QStringList& paths)
{
    m_protected.clear();
    for (const QString& path : paths) {
        if (!path.isEmpty())
            m_protected.append(HeldPaths::normalise(path));
    }
}

QString RecordingSession::backupPath(int number) const
{
    // Backup number 3 gives programDir/temp3.wav.
    return m_programDir + QStringLiteral("/temp") + QString::number(number) +
           QStringLiteral(".wav");
}

QString RecordingSession::newNameTarget(const QString& name) const
{
    return m_programDir + QLatin1Char('/') + name + QStringLiteral(".wav");
}

bool RecordingSession::inUse(const QString& target) const
{
    return m_held.isHeld(target);
}

RecordingSession::Result RecordingSession::prepareOwnFile(const QString& slotFile)
{
    if (slotFile.isEmpty())
        return Result::Failed;
    // A held file gives InUse before any file step runs, so nothing on disk is touched.
    if (inUse(slotFile))
        return Result::InUse;
    return prepareFiles(slotFile, Target::OwnFile);
}

RecordingSession::Result RecordingSession::prepareNewName(const QString& name)
{
    const QString target = newNameTarget(name);
    if (inUse(target))
        return Result::InUse;
    return prepareFiles(target, Target::NewName);
}

RecordingSession::Result RecordingSession::prepareFiles(const QString& target, Target kind)
{
    if (target.isEmpty())
        return Result::Failed;
    const FileSteps::Kind found = FileSteps::kindOf(target);
    // A folder, FIFO or device is refused with its own result; a path whose kind cannot be read
    // fails like any other file step.
    if (found == FileSteps::Kind::Other)
        return Result::NotAFile;
    if (found == FileSteps::Kind::Unreadable)
        return Result::Failed;
    const bool existed = found == FileSteps::Kind::Regular;
    // The take is renamed into the target's folder later: that folder must
    // take new files, and an existing target must be one we may write.
    if (existed ? !(FileSteps::canWrite(target) && FileSteps::canCreateBeside(target))
                : !FileSteps::canCreate(target))
        return Result::Failed;
    // An own file is always backed up, even when missing; a new name only when it exists. A
    // missing new-name target is noted once with no backup, so putBack deletes it if a take
    // replaced it.
    if (kind == Target::OwnFile || existed) {
        if (!backUp(target, existed))
            return Result::Failed;
    } else if (!firstChangeOf(target)) {
        m_changes.append({target, false, QString()});
    }
    m_recPath = target;
    return Result::Ready;
}

QString RecordingSession::nextBackupPath()
{
    const auto taken = [this](const QString& candidate) {
        const QString normal = HeldPaths::normalise(candidate);
        if (m_protected.contains(normal) ||
            (!m_original.isEmpty() && samePath(candidate, m_original)))
            return true;
        for (const Change& change : m_changes) {
            if (samePath(candidate, change.path))
                return true;
        }
        return false;
    };
    QString candidate;
    // The count only climbs, so each press gets a fresh number; a candidate that is a slot's file,
    // the preview original or an already changed path is skipped. With temp2.wav protected and the
    // count at 1, the next backup is temp3.wav.
    do {
        ++m_backupCount;
        candidate = backupPath(m_backupCount);
    } while (taken(candidate));
    return candidate;
}

RecordingSession::Change* RecordingSession::firstChangeOf(const QString& path)
{
    for (Change& change : m_changes) {
        if (samePath(change.path, path))
            return &change;
    }
    return nullptr;
}

bool RecordingSession::backUp(const QString& path, bool existed)
{
    const QString backup = nextBackupPath();
    // A missing own file is backed up as an empty one: the backup numbers
    // stay one per press.
    const bool made = existed ? FileSteps::cloneReplacing(path, backup, m_cancelled)
                              : FileSteps::emptyReplacing(backup);
    if (!made)
        return false;
    m_backups.append(backup);
    // The first backup of a file holds what it was before this opening.
    if (!firstChangeOf(path))
        m_changes.append({path, existed, existed ? backup : QString()});
    return true;
}

bool RecordingSession::restore(Change& change)
{
    // Putting back is never cancelled, even after cancelCopies() has set m_cancelled.
    const std::atomic<bool> never = false;
    if (change.existed) {
        if (!FileSteps::cloneReplacing(change.backup, change.path, never))
            return false;
    } else if (QFileInfo::exists(change.path) && !QFile::remove(change.path)) {
        return false;
    }
    change.replaced = false;
    return true;
}

void RecordingSession::written()
{
    // Only the current recPath's change is marked; a path with no change is left alone.
    if (Change* change = firstChangeOf(m_recPath))
        change->replaced = true;
}

void RecordingSession::saved()
{
    for (Change& change : m_changes)
        change.replaced = false;
}

bool RecordingSession::putBack()
{
    bool all = true;
    QStringList keep;
    for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it) {
        if (it->replaced && !restore(*it)) {
            all = false;
            keep.append(it->backup);
        }
    }
    // Every backup not kept for a failed restore is deleted, including those of files never
    // replaced; m_backups then lists only the kept ones, for a later putBack to try again.
    for (const QString& backup : std::as_const(m_backups)) {
        if (!keep.contains(backup))
            QFile::remove(backup);
    }
    m_backups = keep;
    return all;
}

bool RecordingSession::hasChanges() const
{
    // True while any change has its replaced flag set, that is, a take went in and neither saved()
    // nor a successful restore has cleared it.
    for (const Change& change : m_changes) {
        if (change.replaced)
            return true;
    }
    return false;
}
