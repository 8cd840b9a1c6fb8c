// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParlavoResources.h"

#include <QtGlobal>

void loadParlavoResources()
{
    // Nothing would otherwise pull the resource data out of the static library.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(loaded);
}
