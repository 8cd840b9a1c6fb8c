// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <mutex>

// The folder of the clips heard from the bird, and the one owner of what is
// in it. It names and writes each new clip (for its owner's ears only),
// counts the room all clips take, makes room by removing the oldest that
// are not starred, and at the start sweeps the clips that no journal row
// names (a kill between a clip and its row, a journal that could not be
// written): the room holds whether or not the journal can be written.
//
// A clip is a file (or a link) in the folder whose name ends in ".flac" and
// does not begin with a dot. Nothing outside the folder is ever removed; a
// link in it goes itself, never what it points to; a folder is no clip, and
// neither counts nor frees room.
//
// Which clips are starred the journal's rows say. Until the store has
// learned them (a journal that cannot be read), the clips that were there
// before it began are kept as starred ones are, and only new clips make
// room. Safe to use from any thread.
class ClipStore {
public:
    struct Row {
        QString clip; // as the journal keeps it
        bool starred = false;
    };
    struct Added {
        QString path; // empty when the clip could not be written
        qint64 bytes = 0;
    };

    explicit ClipStore(QString folder);
    ClipStore(const ClipStore&) = delete;
    ClipStore& operator=(const ClipStore&) = delete;

    static QString folderIn(const QString& programDir);
    const QString& folder() const { return m_folder; }

    // A journal row keeps the name of a clip of the folder; rows of older
    // versions keep its whole path. The clip's name that `clip` stands for,
    // or empty when it is none of the folder's: the folder's own clips are
    // the only ones ever removed.
    static QString nameOf(const QString& folder, const QString& clip);
    // What a row keeps of the clip at `path`: its name when it is one of the
    // folder's, else the path as it is.
    static QString rowValue(const QString& folder, const QString& path);
    // Where the clip a row names is.
    static QString pathOf(const QString& folder, const QString& clip);

    // A new clip of an attempt begun at `startMs`, made by `write` at the
    // path it is given.
    Added add(qint64 startMs, const std::function<bool(const QString& path)>& write);

    // What the journal's rows say: clips from before the start that no row
    // names go; the starred ones stay.
    void learn(const QList<Row>& rows);
    // A damaged journal was replaced by a new one that names none of the
    // clips from before the start: they go with the damaged copy, into
    // `folder`, rather than being swept as no row's at the next start.
    // Returns how many were moved; any that could not be are kept while
    // this store lasts.
    int setAside(const QString& folder);
    void setStarred(const QString& clip, bool starred);
    // A clip of the folder that its owner deleted; false when it is none.
    bool remove(const QString& clip);
    // Removes the oldest clips that are not kept until all of them take at
    // most `limitBytes`; the names of those removed.
    QStringList makeRoom(qint64 limitBytes);
    // The room all clips take now.
    qint64 bytes() const;

private:
    struct Clip {
        QString name;
        qint64 bytes = 0;
    };
    QList<Clip> clips() const;
    bool kept(const QString& name) const;
    bool removeClip(const QString& name);

    const QString m_folder;
    mutable std::mutex m_lock;
    QSet<QString> m_before; // the clips there when the store began
    QSet<QString> m_starred;
    bool m_learned = false;
};
