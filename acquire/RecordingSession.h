// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class HeldPaths;

// The files behind one opening of the recorder. Before a recording may go
// into a file, that file is backed up to temp1.wav, temp2.wav, ... in the
// program directory and removed; whatever is not saved in the end is put back
// from those backups, so no sound that existed before is lost unless the user
// saved over it.
class RecordingSession {
public:
    enum class Result {
        Ready,  // the recording may go into recPath()
        InUse,  // the target is held by a player; nothing was changed
        Failed, // a file step failed; the press ends
    };

    RecordingSession(QString programDir, const HeldPaths& held);

    // The slot's file as the preview player opened it.
    void setOriginal(const QString& path) { m_original = path; }
    const QString& original() const { return m_original; }
    // Files that a backup must never replace (every slot's file).
    void setProtectedPaths(const QStringList& paths);

    // Recording over the slot's own file `slotFile`.
    Result prepareOwnFile(const QString& slotFile);
    // Recording into programDir/name.wav; `name` is trimmed and checked.
    Result prepareNewName(const QString& name);

    const QString& recPath() const { return m_recPath; }
    int backupCount() const { return m_backupCount; }
    QString backupPath(int number) const;

    // The recording is now in recPath(): every other file changed in this
    // opening is put back. Backups stay where they are.
    bool saved();
    // Nothing was saved: every file changed in this opening is put back and
    // the backups that held them are deleted. A backup whose file could not
    // be put back is kept. False when something could not be put back.
    bool putBack();
    // Files removed or emptied in this opening that are not back yet.
    bool hasChanges() const;

private:
    struct Change {
        QString path;     // the file that was removed
        bool existed;     // whether it existed before this opening touched it
        QString backup;   // where its content was before this opening; empty when it did not exist
        bool open = true; // not yet put back
    };

    Result makeRoomFor(const QString& path, bool createWhenMissing);
    bool backUp(const QString& path, bool existed);
    QString nextBackupPath();
    Change* firstChangeOf(const QString& path);
    bool restore(Change& change);

    QString m_programDir;
    const HeldPaths& m_held;
    QString m_original;
    QStringList m_protected;
    QString m_recPath;
    int m_backupCount = 0;
    QList<Change> m_changes;
    QStringList m_backups; // every backup this opening wrote, in order
};
