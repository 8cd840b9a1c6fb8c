// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringList>

class ProcessLauncher;

// The desktop's sound-level tool: the first of the usual volume controls that
// starts, then the desktop's own sound settings.
namespace SoundLevelTool {

struct Candidate {
    QString program;
    QStringList arguments;
};

// In the order they are tried; `desktop` is $XDG_CURRENT_DESKTOP.
QList<Candidate> candidates(const QString& desktop);

// Starts the first candidate that starts. When none does, false, and
// `lookedFor` names every program tried ("a, b or c").
bool start(ProcessLauncher& launcher, const QString& desktop, QString* lookedFor);

} // namespace SoundLevelTool
