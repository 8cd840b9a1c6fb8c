// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Registers the built-in pictures and phrases (":/images", ":/phrases").
// Safe to call more than once.
void loadParlavoResources();
