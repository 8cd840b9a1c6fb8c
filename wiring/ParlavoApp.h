// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Starts Parlavo: one copy per user, first-run seeding, shipped phrases,
// splash, main window. Returns the exit code.
int runParlavo(int argc, char** argv);
