// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// The settings file's text as sections of keys and values, in the INI dialect
// QSettings writes: files it wrote read the same, and files written here read
// the same through QSettings.
//
// Parsing never gives up: a line it cannot understand is skipped and the rest
// is read; isClean() then tells the caller that writing the document back
// would lose something.
class IniDocument {
public:
    static IniDocument parse(const QByteArray& data);

    bool isClean() const { return m_clean; }
    // What serialize() gives is clean: once it is the file, nothing is lost.
    void markWritten() { m_clean = true; }

    std::optional<QString> value(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;
    // The section's keys and values in the order of the file.
    QList<std::pair<QString, QString>> entries(const QString& section) const;

    // Each returns whether the document changed.
    bool set(const QString& section, const QString& key, const QString& value);
    bool remove(const QString& section, const QString& key);
    bool removeSection(const QString& section);

    QByteArray serialize() const;

private:
    // A value read from the file stays as its text there until it is asked
    // for: a large value nobody reads costs no string of its own.
    struct Entry {
        QString key;
        QString value;
        qsizetype textFrom = -1; // where the value's text begins in m_text; -1: in value
        qsizetype textSize = 0;
        bool escaped = false;
    };
    QString valueOf(const Entry& entry) const;
    struct Section {
        QString name;
        QList<Entry> entries;
    };

    Section* find(const QString& section);
    const Section* find(const QString& section) const;

    QList<Section> m_sections;
    QByteArray m_text; // the parsed file, when it is valid UTF-8
    bool m_clean = true;
};
