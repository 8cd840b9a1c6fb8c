// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>

// One running copy per user. The lock names the holder's process, so a lock
// left behind by a run that crashed does not keep the next start out.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath);
    // False when another live copy holds the lock.
    bool acquire();

private:
    QLockFile m_lock;
};
