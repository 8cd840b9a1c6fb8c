// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoudnessKeeper.h"

#include "PhraseLoudness.h"
#include "PhraseSlots.h"
#include "SettingsStore.h"
#include "SoundAnalysis.h"

LoudnessKeeper::LoudnessKeeper(const SettingsStore& settings, SettingsStore& data,
                               SoundAnalysis* analysis, QObject* parent)
    : QObject(parent), m_settings(settings), m_data(data), m_analysis(analysis)
{
}

// Returns without doing anything when there is no analysis, the slot is outside 1 to 8, or the
// stored measurement still matches the slot's file as it is now; otherwise it starts one
// background measurement of that file.
void LoudnessKeeper::measureIfNeeded(int slot)
{
    if (!m_analysis || !PhraseSlots::isSlot(slot))
        return;
    if (PhraseLoudness::stored(m_settings, m_data, slot))
        return;
    const QString path = PhraseSlots::file(m_settings, slot);
    const QString stamp = PhraseLoudness::stampOf(path);
    // The job joins stamp and path, so a repeated request for the same unchanged file waits on the
    // run already going, while a rewritten file (new size or time) gets a job of its own.
    const QString job = stamp + QLatin1Char(' ') + path;
    // An empty stamp means the slot names no existing file, so there is nothing to measure.
    if (stamp.isEmpty() || m_running.contains(job))
        return;
    m_running.insert(job);
    m_analysis->measureLoudness(path, this, [this, slot, path, stamp, job](auto loudness) {
        // Cleared first, on every outcome, so a failed or discarded measurement can be asked for
        // again.
        m_running.remove(job);
        // The slot may have been given another file meanwhile, or the file
        // rewritten: then this measurement belongs to nothing.
        if (!loudness || PhraseSlots::file(m_settings, slot) != path ||
            PhraseLoudness::stampOf(path) != stamp)
            return;
        // measured is emitted only when the data took the result.
        if (PhraseLoudness::store(m_data, slot, path, stamp, *loudness))
            emit measured(slot);
    });
}
