// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// One copy for the whole program.
struct SharedState {
    int screenMode = 2; // 1 on a screen taller than 7200 twips
    int menuBusy = 0;   // main menu commands disabled while 1
    int chosenSlot = 0; // picked in the slot chooser
    int importMode = 0; // what it was picked for
    QString helpFile;
};
