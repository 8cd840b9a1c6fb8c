// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// A phrase name typed for a new recording becomes the file name + ".wav" in
// the program directory. Only a plain file name there may: nothing that
// reaches another folder, hides the file, or collides with the backups.
namespace NewPhraseName {

// Why the (already trimmed) name cannot be used, as the message to show;
// nothing when it can.
std::optional<QString> problem(const QString& name);

} // namespace NewPhraseName
