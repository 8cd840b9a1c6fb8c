// SPDX-License-Identifier: GPL-3.0-or-later
#include "InformationOptions.h"
#include "ParlavoApp.h"

int main(int argc, char** argv)
{
    // An information option is answered, and its exit code returned, before the program itself
    // starts.
    if (const std::optional<int> answered = answerInformationOptions(argc, argv))
        return *answered;
    return runParlavo(argc, argv);
}
