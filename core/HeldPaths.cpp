// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeldPaths.h"

#include <QDir>
#include <QFileInfo>

QString HeldPaths::normalise(const QString& path)
{
    // Relative paths resolve against the current directory; the canonical form exists only for
    // existing files, so a path not yet on disk is keyed by its cleaned form.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    return canonical.isEmpty() ? clean : canonical;
}

void HeldPaths::hold(const QString& path)
{
    // Each hold adds one, and each needs its own release.
    ++m_counts[normalise(path)];
}

void HeldPaths::release(const QString& path)
{
    const auto it = m_counts.find(normalise(path));
    if (it == m_counts.end())
        return;
    // No count stays at zero, and releasing an unheld path does nothing.
    if (--it.value() <= 0)
        m_counts.erase(it);
}

int HeldPaths::holders(const QString& path) const
{
    return m_counts.value(normalise(path), 0);
}
