// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"

#include "PhraseSlots.h"
#include "SettingKeys.h"

#include <QDir>

TestEnvironment::TestEnvironment()
{
    // Creates the program directory inside the temporary root before the data store uses it.
    QDir().mkpath(programDir);
}

AppContext TestEnvironment::context(WaveAudio* audio)
{
    // A null audio means the fake; this overload always uses the fake clock.
    return context(audio ? *audio : fakeAudio, time);
}

AppContext TestEnvironment::context(WaveAudio& audio, TimeSource& clock)
{
    // No extra path is given and the screen mode is always Small.
    return AppContext{settings, data,   clock,   audio,      dialogs,   help,
                      launcher, screen, phrases, programDir, QString(), ScreenMode::Small};
}

void TestEnvironment::writeDefaultNames()
{
    // Slots run from 1 to Count inclusive.
    for (int slot = 1; slot <= PhraseSlots::Count; ++slot)
        settings.write(SettingKeys::slotName(slot), PhraseSlots::defaultName(slot));
}
