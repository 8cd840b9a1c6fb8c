// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParlavoApp.h"

int main(int argc, char** argv)
{
    return runParlavo(argc, argv);
}
