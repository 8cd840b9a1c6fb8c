// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class SettingsBatch;

// Per-user text values addressed by section and key, kept in one INI file.
// Nothing is cached: every call goes to the file, so a value written by one
// window is seen at once by every other.
class SettingsStore {
public:
    explicit SettingsStore(QString iniPath);

    // $XDG_CONFIG_HOME/avilo/avilo.ini
    static QString defaultPath();

    QString read(const QString& section, const QString& key, const QString& fallback = {}) const;
    QString read(const QString& section, const QString& key, int fallback) const;

    // On disk, whole, when it returns true. The file is replaced atomically,
    // so a crash leaves either the old or the new contents.
    bool write(const QString& section, const QString& key, const QString& value);
    bool deleteSection(const QString& section);
    // Every change of the batch, in order, in one atomic replacement of the
    // file: afterwards it holds all of them or none.
    bool apply(const SettingsBatch& batch);

    const QString& path() const { return m_path; }

private:
    QString m_path;
};
