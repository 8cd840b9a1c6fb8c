// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

// The programme's play list: phrase names in the order they play. The editor
// and the runner change it; the window mirrors every change into its list box
// entry by entry, so that the box keeps its selection.
class PlayList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QStringList& entries() const { return m_entries; }
    int size() const { return static_cast<int>(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QString first() const { return m_entries.value(0); }

    void append(const QString& entry);
    void removeAt(int index);
    // Exactly these rows, whatever their order; rows out of range are ignored.
    void removeRows(QList<int> rows);
    // Drops entries from the end until at most `count` remain; true if any went.
    bool truncate(int count);
    void replace(const QStringList& entries);

signals:
    void appended(const QString& entry);
    void removed(int index);
    void replaced();

private:
    QStringList m_entries;
};
