// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtProcessLauncher.h"

#include <QProcess>

bool QtProcessLauncher::start(const QString& program, const QStringList& arguments)
{
    // Arguments go to the program as they are: no shell sees them.
    return QProcess::startDetached(program, arguments);
}
