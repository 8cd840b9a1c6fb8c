// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

// Answers "--version" and "--help" (and "-v", "-h") on standard output and
// gives the exit code; nullopt for every other start. It builds no window,
// opens no display and touches neither the single-instance lock nor the
// settings, so packagers and scripts can ask without a desktop.
std::optional<int> answerInformationOptions(int argc, char** argv);
