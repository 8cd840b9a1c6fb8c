// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SettingKeys.h"

#include <QList>
#include <QString>
#include <type_traits>

// Several changes to the settings that must reach the file together:
// SettingsStore::apply() writes all of them in one replacement of the file.
class SettingsBatch {
public:
    struct Change {
        QString section;
        QString key; // empty: remove the whole section
        QString value;
        bool remove = false; // the key, with its value
    };

    SettingsBatch& removeSection(const QString& section)
    {
        m_changes.append({section, {}, {}});
        return *this;
    }
    SettingsBatch& remove(const QString& section, const QString& key)
    {
        m_changes.append({section, key, {}, true});
        return *this;
    }
    SettingsBatch& remove(const SettingKey& key) { return remove(key.section, key.key); }
    SettingsBatch& set(const QString& section, const QString& key, const QString& value)
    {
        m_changes.append({section, key, value});
        return *this;
    }

    SettingsBatch& set(const SettingKey& key, const QString& value)
    {
        return set(key.section, key.key, value);
    }
    template <typename T>
    SettingsBatch& set(const TypedSettingKey<T>& key, const std::type_identity_t<T>& value)
    {
        return set(key.section, key.key, key.toText(value));
    }
    SettingsBatch& set(const NumberKey& key, int value)
    {
        return set(key.section, key.key, QString::number(value));
    }

    const QList<Change>& changes() const { return m_changes; }
    bool isEmpty() const { return m_changes.isEmpty(); }

private:
    QList<Change> m_changes;
};
