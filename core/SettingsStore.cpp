// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsStore.h"

#include "SettingsBatch.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
QString groupKey(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

bool commit(QSettings& ini)
{
    ini.sync();
    return ini.status() == QSettings::NoError;
}
} // namespace

SettingsStore::SettingsStore(QString iniPath) : m_path(std::move(iniPath)) {}

QString SettingsStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/avilo/avilo.ini");
}

QString SettingsStore::read(const QString& section, const QString& key,
                            const QString& fallback) const
{
    QSettings ini(m_path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return fallback;
    const QVariant value = ini.value(groupKey(section, key));
    if (!value.isValid())
        return fallback;
    // A value written by hand as a,b would come back as a list; keep it as the text it was.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

QString SettingsStore::read(const QString& section, const QString& key, int fallback) const
{
    return read(section, key, QString::number(fallback));
}

bool SettingsStore::write(const QString& section, const QString& key, const QString& value)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSettings ini(m_path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return false;
    ini.setValue(groupKey(section, key), value);
    return commit(ini);
}

bool SettingsStore::deleteSection(const QString& section)
{
    QSettings ini(m_path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return false;
    if (!ini.childGroups().contains(section))
        return false;
    ini.remove(section);
    return commit(ini);
}

bool SettingsStore::apply(const SettingsBatch& batch)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSettings ini(m_path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return false;
    // QSettings keeps the changes in memory until sync(), which replaces the
    // file in one rename.
    for (const SettingsBatch::Change& change : batch.changes()) {
        if (change.key.isEmpty())
            ini.remove(change.section);
        else
            ini.setValue(groupKey(change.section, change.key), change.value);
    }
    return commit(ini);
}
