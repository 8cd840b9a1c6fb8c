// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace HelpFiles {

// The help file of a program whose executable lies in `programFolder`: an
// installed copy keeps it in ../share/parlavo/help, a build tree in help/.
// The first that exists; the installed place when neither does.
QString find(const QString& programFolder);

} // namespace HelpFiles
