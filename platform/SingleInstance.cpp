// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

SingleInstance::SingleInstance(const QString& lockPath) : m_lock(lockPath)
{
    // Only a dead holder makes a lock stale; a live one may run for days.
    m_lock.setStaleLockTime(0);
}

bool SingleInstance::acquire()
{
    return m_lock.tryLock(0);
}
