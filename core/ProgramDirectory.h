// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The per-user data folder that holds the shipped phrases, recordings and
// backups: $XDG_DATA_HOME/avilo (default ~/.local/share/avilo). Created when
// missing, for its owner alone; one left open to others by an earlier
// version is shut, with its files. The result never ends with a separator.
QString programDirectory();
