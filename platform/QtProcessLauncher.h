// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProcessLauncher.h"

class QtProcessLauncher : public ProcessLauncher {
public:
    // Returns whether the program could be started; it is never waited for.
    bool start(const QString& program, const QStringList& arguments) override;
};
