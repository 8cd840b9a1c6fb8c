// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>

// Files that an open wave device holds. While a file is held, the program
// treats it as in use: nothing of ours opens it for writing.
class HeldPaths {
public:
    void hold(const QString& path);
    void release(const QString& path);
    int holders(const QString& path) const;
    bool isHeld(const QString& path) const { return holders(path) > 0; }

    static QString normalise(const QString& path);

private:
    QHash<QString, int> m_counts;
};
