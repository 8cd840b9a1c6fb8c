// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the import dialog offers and what it says of a file it cannot take.
namespace ImportFilter {

// Wave files first, as ever; then every format the players decode; then
// anything, for files whose names do not tell.
QString text();

// The message for a chosen file that holds no sound a player can decode.
QString refusal(const QString& path);

} // namespace ImportFilter
