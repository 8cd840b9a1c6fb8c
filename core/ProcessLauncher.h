// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts a program detached from ours; false when it could not start.
    virtual bool start(const QString& program, const QStringList& arguments) = 0;
};
