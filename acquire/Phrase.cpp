// SPDX-License-Identifier: GPL-3.0-or-later
#include "Phrase.h"

namespace Phrase {

namespace {

// Gives nothing when the path has no full stop, or when no separator lies left of its last full
// stop.
std::optional<QString> nameBeforeLastStop(const QString& path)
{
    const qsizetype stop = path.lastIndexOf(QLatin1Char('.'));
    if (stop < 0)
        return std::nullopt;
    // The search runs leftwards from the stop. For "/home/x/hello.wav" the stop is at 13 and the
    // separator at 7, so mid(8, 5) gives "hello".
    const qsizetype separator = path.lastIndexOf(QLatin1Char('/'), stop);
    if (separator < 0)
        return std::nullopt;
    return path.mid(separator + 1, stop - separator - 1);
}

} // namespace

QString fromPath(const QString& path, const QString& programDir)
{
    if (path.contains(QLatin1Char('/'))) {
        if (const auto name = nameBeforeLastStop(path))
            return *name;
    }
    // The added "/" lies just before `path`, so a bare "hi" becomes ".../hi.wav" and gives "hi".
    const QString completed = programDir + QLatin1Char('/') + path + QStringLiteral(".wav");
    return nameBeforeLastStop(completed).value_or(QString());
}

std::optional<QString> folderOf(const QString& path)
{
    const qsizetype separator = path.lastIndexOf(QLatin1Char('/'));
    if (separator < 0)
        return std::nullopt;
    // The separator is kept, so "/x.wav" gives "/".
    return path.left(separator + 1);
}

} // namespace Phrase
