// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingSession.h"

#include "HeldPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace {

// Copies `from` over `to` whole or not at all: written beside `to`, synced,
// then renamed into place.
bool copyReplacing(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo target(to);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.copy-XXXXXX.wav"));
    if (!temp.open())
        return false;
    while (!source.atEnd()) {
        const QByteArray block = source.read(1 << 16);
        if (block.isEmpty() && source.error() != QFileDevice::NoError)
            return false;
        if (temp.write(block) != block.size())
            return false;
    }
    if (!temp.flush() || ::fsync(temp.handle()) != 0)
        return false;
    // The copy keeps the source's permissions, not the private ones of a
    // temporary file.
    temp.setPermissions(source.permissions());
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return false;
    temp.setAutoRemove(false);
    return true;
}

bool samePath(const QString& a, const QString& b)
{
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
    return m_programDir + QStringLiteral("/temp") + QString::number(number) +
           QStringLiteral(".wav");
}

RecordingSession::Result RecordingSession::prepareOwnFile(const QString& slotFile)
{
    return makeRoomFor(slotFile, true);
}

RecordingSession::Result RecordingSession::prepareNewName(const QString& name)
{
    return makeRoomFor(m_programDir + QLatin1Char('/') + name + QStringLiteral(".wav"), false);
}

RecordingSession::Result RecordingSession::makeRoomFor(const QString& path, bool alwaysBackUp)
{
    if (path.isEmpty())
        return Result::Failed;
    if (m_held.isHeld(path))
        return Result::InUse;
    const bool existed = QFileInfo::exists(path);
    // Opened for appending: proves the file can be written without changing it.
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
        return Result::Failed;
    probe.close();
    if (alwaysBackUp || existed) {
        if (!backUp(path, existed)) {
            if (!existed)
                QFile::remove(path);
            return Result::Failed;
        }
    }
    if (!QFile::remove(path))
        return Result::Failed;
    m_recPath = path;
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
    if (!copyReplacing(path, backup))
        return false;
    m_backups.append(backup);
    // The first backup of a file holds what it was before this opening.
    if (Change* earlier = firstChangeOf(path)) {
        earlier->open = true;
    } else {
        m_changes.append({path, existed, existed ? backup : QString()});
    }
    return true;
}

bool RecordingSession::restore(Change& change)
{
    if (change.existed) {
        if (!copyReplacing(change.backup, change.path))
            return false;
    } else if (QFileInfo::exists(change.path) && !QFile::remove(change.path)) {
        return false;
    }
    change.open = false;
    return true;
}

bool RecordingSession::saved()
{
    bool all = true;
    for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it) {
        if (!it->open)
            continue;
        if (samePath(it->path, m_recPath))
            it->open = false;
        else
            all = restore(*it) && all;
    }
    return all;
}

bool RecordingSession::putBack()
{
    bool all = true;
    QStringList keep;
    for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it) {
        if (it->open && !restore(*it)) {
            all = false;
            keep.append(it->backup);
        }
    }
    for (const QString& backup : std::as_const(m_backups)) {
        if (!keep.contains(backup))
            QFile::remove(backup);
    }
    m_backups = keep;
    return all;
}

bool RecordingSession::hasChanges() const
{
    for (const Change& change : m_changes) {
        if (change.open)
            return true;
    }
    return false;
}
