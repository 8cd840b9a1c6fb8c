// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartupRoutine.h"

#include "NumericText.h"
#include "ParlavoResources.h"
#include "PhraseSlots.h"
#include "SettingsStore.h"

#include <QFile>
#include <QSaveFile>

namespace StartupRoutine {

QString shortName(int slot)
{
    return QStringLiteral("1234%1.wav").arg(slot);
}

QString longName(int slot)
{
    return PhraseSlots::defaultName(slot) + QStringLiteral(".wav");
}

bool seedFirstRun(SettingsStore& settings)
{
    if (equalsNumber(settings.read(QStringLiteral("startup"), QStringLiteral("run"), 0), 5))
        return false;
    settings.write(QStringLiteral("startup"), QStringLiteral("run"), QStringLiteral("5"));
    for (int slot = 1; slot <= PhraseSlots::Count; ++slot)
        settings.write(QStringLiteral("words"), PhraseSlots::slotKey(slot),
                       PhraseSlots::defaultName(slot));
    return true;
}

void installShippedPhrases(const QString& programDir)
{
    loadParlavoResources();
    for (int slot = 1; slot <= PhraseSlots::Count; ++slot) {
        const QString shortPath = programDir + QLatin1Char('/') + shortName(slot);
        const QString longPath = programDir + QLatin1Char('/') + longName(slot);
        if (QFile::exists(shortPath) || QFile::exists(longPath))
            continue;
        QFile shipped(QStringLiteral(":/phrases/") + shortName(slot));
        QSaveFile target(shortPath);
        if (!shipped.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
            continue;
        if (target.write(shipped.readAll()) == shipped.size())
            target.commit();
    }
}

void renameShippedPhrases(const QString& programDir)
{
    for (int slot = 1; slot <= PhraseSlots::Count; ++slot) {
        // QFile::rename refuses to replace an existing long name.
        QFile::rename(programDir + QLatin1Char('/') + shortName(slot),
                      programDir + QLatin1Char('/') + longName(slot));
    }
}

} // namespace StartupRoutine
