// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramDirectory.h"

#include "PrivateFiles.h"

#include <QDir>
#include <QStandardPaths>

QString programDirectory()
{
    const QString dir =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/avilo"));
    // A new folder is made 0700. tighten then also shuts an existing folder left open to others,
    // along with its files.
    PrivateFiles::makeFolder(dir);
    PrivateFiles::tighten(dir);
    return dir;
}
