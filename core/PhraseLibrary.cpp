// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhraseLibrary.h"

#include "PhraseSlots.h"

PhraseLibrary::PhraseLibrary(SettingsStore& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
}

QString PhraseLibrary::name(int slot) const
{
    return PhraseSlots::isSlot(slot) ? PhraseSlots::name(m_settings, slot) : QString();
}

QString PhraseLibrary::file(int slot) const
{
    return PhraseSlots::isSlot(slot) ? PhraseSlots::file(m_settings, slot) : QString();
}

// changed is emitted only after both values were written; a bad slot or a failed write stays
// silent.
bool PhraseLibrary::store(int slot, const QString& name, const QString& file)
{
    if (!PhraseSlots::isSlot(slot) || !PhraseSlots::write(m_settings, slot, name, file))
        return false;
    emit changed(slot);
    return true;
}

// No slot check is needed here: PhraseSlots::lookup only walks slots 1 to Count.
std::optional<int> PhraseLibrary::lookup(const QString& text) const
{
    return PhraseSlots::lookup(m_settings, text);
}
