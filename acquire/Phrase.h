// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// What an imported file's path gives: the phrase name and the folder the next
// import starts in.
namespace Phrase {

// The part of the last path element before its last full stop. A path with no
// separator, or whose last full stop has no separator left of it, is first
// completed to programDir + "/" + path + ".wav"; a bare name thus gives itself.
QString fromPath(const QString& path, const QString& programDir);

// The path up to and including its last separator ("/" for a file in the
// root); nothing when the path holds no separator.
std::optional<QString> folderOf(const QString& path);

} // namespace Phrase
