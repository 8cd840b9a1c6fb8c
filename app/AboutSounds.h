// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The about box's two sounds, shipped like the phrases: written into the
// program directory where they are missing, so the user may replace them.
namespace AboutSounds {

inline QString loop()
{
    return QStringLiteral("nshot.wav");
}
inline QString end()
{
    return QStringLiteral("blank.wav");
}

// Writes each missing one; a file that is there, or a step that fails, is
// left alone.
void installMissing(const QString& programDir);

} // namespace AboutSounds
