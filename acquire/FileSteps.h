// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <atomic>

// The file operations behind a recording, each safe to run on any thread and
// none of them ever waiting on a file that is not an ordinary one: a FIFO or a
// device is looked at, never opened.
namespace FileSteps {

enum class Kind {
    Missing,   // nothing by that name
    Regular,   // an ordinary file (or a link to one)
    Other,     // a folder, FIFO, device or socket
    Unreadable // cannot be looked at (no permission, a path through a file)
};

Kind kindOf(const QString& path);

// Proves that `path` (an ordinary file) could be opened for writing, without
// changing it. False also when it turns out not to be an ordinary file.
bool canWrite(const QString& path);

// Proves that a file of this name could be made, without leaving one.
bool canCreate(const QString& path);

// Proves that the folder of `path` takes new files, without leaving one.
bool canCreateBeside(const QString& path);

// Puts the content of `from` at `to` whole or not at all: a clone or a hard
// link where the file system allows, a copy otherwise, made beside `to` and
// renamed over it. `to` keeps the permissions of `from`. A copy stops (false,
// nothing left behind) as soon as `cancelled` is set.
bool cloneReplacing(const QString& from, const QString& to, const std::atomic<bool>& cancelled);

// An empty file at `to`, replacing what was there, for its owner alone.
bool emptyReplacing(const QString& to);

} // namespace FileSteps
