// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutSounds.h"

#include "ParlavoResources.h"

#include <QFile>
#include <QSaveFile>

namespace AboutSounds {

void installMissing(const QString& programDir)
{
    loadParlavoResources();
    for (const QString& name : {loop(), end()}) {
        const QString path = programDir + QLatin1Char('/') + name;
        // An existing file is left as it is, so a sound the user replaced stays.
        if (QFile::exists(path))
            continue;
        QFile shipped(QStringLiteral(":/sounds/") + name);
        // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed
        // write leaves no partial file behind.
        QSaveFile target(path);
        if (!shipped.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
            continue;
        // The program's folder holds only its owner's files, whatever the umask.
        target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Commits only when every byte arrived; otherwise the uncommitted save file is discarded
        // when it goes out of scope.
        if (target.write(shipped.readAll()) == shipped.size())
            target.commit();
    }
}

} // namespace AboutSounds
