// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpFiles.h"

#include <QDir>
#include <QFileInfo>

namespace HelpFiles {

QString find(const QString& programFolder)
{
    const QString name = QStringLiteral("Parlv.qch");
    const QDir folder(programFolder);
    // The installed place comes first, so it wins when both exist; a folder of /usr/bin, for one,
    // cleans to /usr/share/parlavo/help/Parlv.qch.
    const QStringList places = {folder.filePath(QStringLiteral("../share/parlavo/help/") + name),
                                folder.filePath(QStringLiteral("help/") + name)};
    for (const QString& place : places) {
        if (QFileInfo(place).isFile())
            return QDir::cleanPath(QFileInfo(place).absoluteFilePath());
    }
    // When neither is a file, the installed path comes back anyway, never an empty string.
    return QDir::cleanPath(QFileInfo(places.first()).absoluteFilePath());
}

} // namespace HelpFiles
