// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaveDevice.h"

#include <utility>

void WaveDevice::command(const QString& text)
{
    // Trimmed and lowercased, so "Open", " PLAY " and "play" match alike; text that matches no
    // command leaves ok false and counts as a failure.
    const QString cmd = text.trimmed().toLower();
    bool ok = false;
    if (cmd == QLatin1String("open")) {
        ok = open();
    } else if (cmd == QLatin1String("prev")) {
        ok = rewind();
    } else if (cmd == QLatin1String("play")) {
        // The cue is taken and cleared, so it belongs to this one play; a later play with no new
        // setCue gets none.
        ok = play(std::exchange(m_cue, std::nullopt));
    } else if (cmd == QLatin1String("stop")) {
        ok = stop();
    } else if (cmd == QLatin1String("close")) {
        ok = close();
    } else if (cmd == QLatin1String("record")) {
        ok = record();
    } else if (cmd == QLatin1String("save")) {
        ok = save();
    }
    m_lastOk = ok;
}

bool WaveDevice::isWaveAudio() const
{
    return m_deviceType.compare(QLatin1String("WaveAudio"), Qt::CaseInsensitive) == 0;
}
