// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SettingKeys.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <type_traits>
#include <utility>

class SettingsBatch;

// Per-user text values addressed by section and key, kept in one INI file.
// A value changed through the store is announced (changed()); one changed by
// another program, or another store on the same file, is seen at the next
// read: a parse is reused only while the file on disk is still the very one it
// came from, which the system tells the store as it happens (inotify), so a
// read costs no look at the file while nothing changed.
//
// A file with lines that cannot be read still gives every value that can be.
// Before such a file is first replaced, a copy of it is kept beside it as
// "<name>.bad-<date it was last changed>"; when no copy can be made, the file
// is left alone and the write fails.
class SettingsStore : public QObject {
    Q_OBJECT
public:
    // Who may read the file: the owner's settings are ordinary files; what the
    // program keeps of a household, for its owner alone (see PrivateFiles).
    enum class Access { Ordinary, OwnerOnly };

    explicit SettingsStore(QString iniPath, Access access = Access::Ordinary,
                           QObject* parent = nullptr);
    ~SettingsStore() override;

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

    // `then` runs after every change of the key's value through this store.
    template <typename Functor>
    QMetaObject::Connection onChange(const SettingKey& key, const QObject* context, Functor then)
    {
        return connect(
            this, &SettingsStore::changed, context,
            [section = key.section, name = key.key, then](const QString& s, const QString& k) {
                if (s == section && (k.isEmpty() || k == name))
                    then();
            });
    }

signals:
    // After the file holds the new value; `key` is empty when the whole
    // section went.
    void changed(const QString& section, const QString& key);

private:
    struct Snapshot;
    class DiskWatch;
    const Snapshot& current() const;
    bool keepCopyOfUnreadableLines() const;
    bool saveFile(const QString& path, const QByteArray& bytes) const;

    QString m_path;
    Access m_access;
    mutable std::unique_ptr<Snapshot> m_snapshot;
    std::unique_ptr<DiskWatch> m_watch;
};
