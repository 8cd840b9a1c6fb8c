// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartupRoutine.h"

#include "ParlavoResources.h"
#include "PhraseSlots.h"
#include "SettingKeys.h"
#include "SettingsBatch.h"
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

bool isFirstRun(const SettingsStore& settings)
{
    return !settings.value(SettingKeys::run());
}

bool prepare(SettingsStore& settings, const QString& programDir)
{
    const bool firstRun = isFirstRun(settings);
    // The phrases go first: the marker written after them is what tells a
    // later start that they are there.
    if (firstRun)
        installShippedPhrases(programDir);

    SettingsBatch batch;
    QStringList names;
    if (firstRun)
        batch.set(SettingKeys::run(), true);
    for (int slot = 1; slot <= PhraseSlots::Count; ++slot) {
        if (firstRun)
            batch.set(SettingKeys::slotName(slot), PhraseSlots::defaultName(slot));
        names << (firstRun ? PhraseSlots::defaultName(slot) : PhraseSlots::name(settings, slot));
    }
    // What the main window's load would write next: in the same write.
    PhraseSlots::fillMissingFiles(batch, settings, programDir, names);
    settings.apply(batch);

    renameShippedPhrases(programDir);
    return firstRun;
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
        // The program's folder holds only its owner's files, whatever the umask.
        target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
