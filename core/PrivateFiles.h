// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the program keeps of a household (recordings of its room, the bird's
// day) is for its owner alone: folders 0700, files 0600, whatever the
// process's umask. The umask is never read or changed for this: a change is
// seen by every thread of the process at once, and a file another thread
// makes in that moment gets the wrong permissions.
namespace PrivateFiles {

// Makes the folder, and any missing folder above it, for the owner alone.
// An existing folder is left as it is. False when it is not there after.
bool makeFolder(const QString& path);

// An empty file for the owner alone where there is none; false when nothing
// is there after.
bool makeFile(const QString& path);

// Takes the group's and others' permissions from the folder and from the
// ordinary files directly in it, as programs that keep private keys do. A
// link in it, or a file that also has a name elsewhere, is left alone;
// sub-folders keep theirs (the folder's own permissions already shut them).
void tighten(const QString& folder);

} // namespace PrivateFiles
