// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramDirectory.h"

#include <QDir>
#include <QStandardPaths>

QString programDirectory()
{
    const QString dir =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/avilo"));
    QDir().mkpath(dir);
    return dir;
}
