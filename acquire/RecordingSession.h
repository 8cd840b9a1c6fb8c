// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>

class HeldPaths;

// The files behind one opening of the recorder. Before a recording may go
// into a file, that file is backed up to temp1.wav, temp2.wav, ... in the
// program directory; the file itself stays as it is until a saved take
// replaces it in one rename. Whatever is not saved in the end is put back from
// those backups, so no sound that existed before is lost unless the user saved
// over it, whatever happens to the program or the disk in between.
//
// The file steps (prepareFiles, written, saved, putBack) may run on another
// thread than the window's, one at a time.
class RecordingSession {
public:
    enum class Result {
        Ready,    // the recording may go into recPath()
        InUse,    // the target is held by a player; nothing was changed
        NotAFile, // the target is a folder, FIFO or device; nothing was changed
        Failed,   // a file step failed; the press ends
    };
    enum class Target {
        OwnFile, // the slot's own file: always backed up, also when missing
        NewName, // a file named after a new phrase name: backed up when it exists
    };

    RecordingSession(QString programDir, const HeldPaths& held);

    // The slot's file as the preview player opened it.
    void setOriginal(const QString& path) { m_original = path; }
    const QString& original() const { return m_original; }
    // Files that a backup must never replace (every slot's file).
    void setProtectedPaths(const QStringList& paths);

    // Where a recording into a new phrase name goes: programDir/name.wav.
    QString newNameTarget(const QString& name) const;
    // A player holds the target: recording into it needs the player closed.
    bool inUse(const QString& target) const;
    // The file steps of a Record press into `target`: it is looked at, its
    // writing tested and its backup made; the target itself is not changed.
    Result prepareFiles(const QString& target, Target kind);
    // Both of the above, as one Record press: over the slot's own file
    // `slotFile`, or into programDir/name.wav (`name` trimmed and checked).
    Result prepareOwnFile(const QString& slotFile);
    Result prepareNewName(const QString& name);

    const QString& recPath() const { return m_recPath; }
    int backupCount() const { return m_backupCount; }
    QString backupPath(int number) const;

    // The take has replaced recPath(): until saved(), putBack() puts the old
    // content back.
    void written();
    // The take stays where it is; the backups too.
    void saved();
    // Nothing was saved: every file replaced in this opening is put back and
    // every backup is deleted. A backup whose file could not be put back is
    // kept. False when something could not be put back.
    bool putBack();
    // Files replaced in this opening that are not back yet.
    bool hasChanges() const;
    // A backup being copied stops; later steps run as usual.
    void cancelCopies() { m_cancelled = true; }

private:
    struct Change {
        QString path;          // a file a take may go into
        bool existed;          // whether it existed before this opening touched it
        QString backup;        // its content before this opening; empty when it did not exist
        bool replaced = false; // a take replaced it and it is not back yet
    };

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
    std::atomic<bool> m_cancelled = false;
};
