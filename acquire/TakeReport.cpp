// SPDX-License-Identifier: GPL-3.0-or-later
#include "TakeReport.h"

#include "LevelMeter.h"

#include <algorithm>

void TakeReport::begin()
{
    m_running = true;
    m_clipped = false;
    m_heard = false;
    m_peak = 0;
}

void TakeReport::feed(const LevelBlock& block)
{
    // Blocks before begin or after end are ignored, and so is an empty block, which does not count
    // as heard.
    if (!m_running || block.frames == 0)
        return;
    m_heard = true;
    m_clipped = m_clipped || block.clipped;
    m_peak = std::max(m_peak, block.peak);
}

QString TakeReport::end()
{
    if (!m_running)
        return {};
    m_running = false;
    if (m_clipped)
        return QStringLiteral("The recording clipped: move back from the microphone or turn "
                              "its level down, then record again.");
    // Clipping is reported ahead of quietness; quiet needs at least one block heard and a loudest
    // peak under -30 dB, so a take fed nothing gets no warning.
    if (m_heard && LevelMeter::toDb(m_peak) < QuietBelowDb)
        return QStringLiteral("The recording is very quiet: move closer to the microphone or "
                              "turn its level up, then record again.");
    return {};
}
