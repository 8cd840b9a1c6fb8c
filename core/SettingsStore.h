// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SettingKeys.h"

#include <QList>
#include <QString>
#include <memory>
#include <type_traits>
#include <utility>

class SettingsBatch;

// Per-user text values addressed by section and key, kept in one INI file.
// Every call looks at the file, so a value written by one window is seen at
// once by every other: a parse is reused only while the file on disk is still
// the very one it came from.
//
// A file with lines that cannot be read still gives every value that can be.
// Before such a file is first replaced, a copy of it is kept beside it as
// "<name>.bad-<date it was last changed>"; when no copy can be made, the file
// is left alone and the write fails.
class SettingsStore {
public:
    explicit SettingsStore(QString iniPath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // $XDG_CONFIG_HOME/avilo/avilo.ini
    static QString defaultPath();

    QString read(const QString& section, const QString& key, const QString& fallback = {}) const;
    QString read(const QString& section, const QString& key, int fallback) const;
    // The section's keys and values, in the order of the file: one look at
    // the file for all of them.
    QList<std::pair<QString, QString>> entries(const QString& section) const;
    // With the key's own default, or the one given.
    QString read(const SettingKey& key) const;
    QString read(const SettingKey& key, const QString& fallback) const;
    // The key's text read as its type, with the key's default.
    template <typename T> T value(const TypedSettingKey<T>& key) const
    {
        return key.fromText(read(static_cast<const SettingKey&>(key)));
    }
    int value(const NumberKey& key) const
    {
        return key.read(read(static_cast<const SettingKey&>(key))).value;
    }

    // On disk, whole, when it returns true. The file is replaced atomically,
    // so a crash leaves either the old or the new contents. A change that
    // leaves every value as it was does not touch the file.
    bool write(const QString& section, const QString& key, const QString& value);
    bool write(const SettingKey& key, const QString& value);
    template <typename T>
    bool setValue(const TypedSettingKey<T>& key, const std::type_identity_t<T>& value)
    {
        return write(static_cast<const SettingKey&>(key), key.toText(value));
    }
    bool setValue(const NumberKey& key, int value)
    {
        return write(static_cast<const SettingKey&>(key), QString::number(value));
    }
    // False when there was no such section.
    bool deleteSection(const QString& section);
    // Every change of the batch, in order, in one atomic replacement of the
    // file: afterwards it holds all of them or none.
    bool apply(const SettingsBatch& batch);

    const QString& path() const { return m_path; }

private:
    struct Snapshot;
    const Snapshot& current() const;
    bool keepCopyOfUnreadableLines() const;

    QString m_path;
    mutable std::unique_ptr<Snapshot> m_snapshot;
};
