// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgrammeEditor.h"

#include "PhraseSlots.h"
#include "PlayList.h"

#include <algorithm>

const QString ProgrammeEditor::PlayWarning = QStringLiteral(
    "With your current Play Time set as it is, you are now at the maximum Play Time!  NOTE!! It is "
    "recommended to Reduce the amount of Play Time or go to manual mode!");
const QString ProgrammeEditor::PlayFocusWarning = QStringLiteral(
    "With your current Play Time set as it is, you are now at the maximum Play Time!  NOTE!! It is "
    "recommended to Reduce the amount of Play Time... by about 13 hours!  Or go to manual if you "
    "want 24 hours of Play Time!");
const QString ProgrammeEditor::SilenceWarning = QStringLiteral(
    "With your current Time To Have Silence set as it is, you are now at the maximum silence "
    "time!  NOTE!! It is recommended to Reduce the amount of Time To Have Silence or amount of "
    "Play Time");
const QString ProgrammeEditor::CycleWarning = QStringLiteral(
    "With your current Play Time and Silence Time set as they are you are now at the maximum "
    "posible Cycle Times.  Try reducing the amount of Time To Have Silence.");
const QString ProgrammeEditor::TrimMessage =
    QStringLiteral("You are deleting items from your play list!\rThe maximum number of phrases in "
                   "your Play List\rcan only exceed the number of Cycle Times by one!");

namespace {
// The play bar's top value; the play warnings show only here.
constexpr int MaxPlay = 719;
// The silence bar's maximum is this minus the play time.
constexpr int MaxPlusSilence = 720;
// The cycle bar's maximum is this minus one cycle's length, divided by that length.
constexpr int DayAndAMinute = 1441;
constexpr int MaxCycles = 100;
} // namespace

ProgrammeEditor::ProgrammeEditor(PlayList& list, const SettingsStore& settings, QObject* parent)
    : QObject(parent), m_list(list), m_settings(settings)
{
}

ProgrammeEditor::Bar& ProgrammeEditor::bar(Which which)
{
    // Cycles, and any value the switch does not return for, fall through to m_cycles.
    switch (which) {
    case Which::Play:
        return m_play;
    case Which::Silence:
        return m_silence;
    case Which::Cycles:
        break;
    }
    return m_cycles;
}

void ProgrammeEditor::setPlay(int value)
{
    assign(Which::Play, value, false);
}
void ProgrammeEditor::setSilence(int value)
{
    assign(Which::Silence, value, false);
}
void ProgrammeEditor::setCycles(int value)
{
    assign(Which::Cycles, value, false);
}
void ProgrammeEditor::restorePlay(int value)
{
    assign(Which::Play, value, true);
}
void ProgrammeEditor::restoreSilence(int value)
{
    assign(Which::Silence, value, true);
}
void ProgrammeEditor::restoreCycles(int value)
{
    assign(Which::Cycles, value, true);
}

void ProgrammeEditor::assign(Which which, int value, bool force)
{
    Bar& b = bar(which);
    // The value is clamped before the comparison. With a maximum of 700, setSilence(2000) stores
    // 700, and it runs the handling only if the value was not already 700, unless force is set.
    const int clamped = std::clamp(value, b.minimum, b.maximum);
    if (clamped == b.value && !force)
        return;
    b.value = clamped;
    changed(which);
}

void ProgrammeEditor::changed(Which which)
{
    emit barsChanged();
    switch (which) {
    case Which::Play:
        onPlayChanged();
        break;
    case Which::Silence:
        onSilenceChanged();
        break;
    case Which::Cycles:
        onCyclesChanged();
        break;
    }
}

void ProgrammeEditor::setMaximum(Which which, int maximum)
{
    Bar& b = bar(which);
    // The maximum never drops below the minimum. barsChanged is sent even when the value stays, so
    // the new range shows.
    b.maximum = std::max(maximum, b.minimum);
    emit barsChanged();
    // Moving the value runs that bar's handling, which can run sliderUpdate again, nested inside
    // the present one.
    if (b.value > b.maximum) {
        b.value = b.maximum;
        changed(which);
    }
}

void ProgrammeEditor::raisePlayMinimum()
{
    // A value below 1 is raised to 1 and runs the play handling; otherwise only the minimum
    // changes.
    m_play.minimum = 1;
    if (m_play.value < 1) {
        m_play.value = 1;
        changed(Which::Play);
    }
}

void ProgrammeEditor::sliderUpdate()
{
    // Each step reads the values as the steps before it (and the handling
    // they set off) left them.
    setMaximum(Which::Silence, MaxPlusSilence - m_play.value);
    // The sum is read after setMaximum, because that call may have lowered the silence value.
    const int sum = m_play.value + m_silence.value;
    setMaximum(Which::Cycles, (DayAndAMinute - sum) / sum);
    // The trim runs before the cap of MaxCycles. With a sum of 1 it uses the uncapped 1440, so it
    // keeps up to 1441 entries.
    trim(m_cycles.maximum);
    if (m_cycles.maximum > MaxCycles)
        setMaximum(Which::Cycles, MaxCycles);
    emit barsChanged();
}

void ProgrammeEditor::onPlayChanged()
{
    sliderUpdate();
    // Any earlier warning goes first, so only the play warning can show after a play change.
    hideWarning();
    if (m_play.value == MaxPlay)
        showWarning(PlayWarning);
}

void ProgrammeEditor::onSilenceChanged()
{
    sliderUpdate();
    // No hide first: a warning that shows stays when S moves off its maximum.
    if (m_silence.value == m_silence.maximum)
        showWarning(SilenceWarning);
}

void ProgrammeEditor::onCyclesChanged()
{
    // The cap follows the bar's value, not its maximum; add() compares the list's size with it.
    m_cycleCap = m_cycles.value;
    emit barsChanged();
    // c cycles allow c + 1 phrases. With a value of 2, at most 3 entries stay.
    trim(m_cycles.value);
    hideWarning();
    // Shown, so that the user sees why the bar stops here.
    if (m_cycles.value == m_cycles.maximum)
        showWarning(CycleWarning);
}

void ProgrammeEditor::focusPlay()
{
    hideWarning();
    if (m_play.value == MaxPlay)
        showWarning(PlayFocusWarning);
}

void ProgrammeEditor::focusSilence()
{
    hideWarning();
    if (m_silence.value == m_silence.maximum)
        showWarning(SilenceWarning);
}

void ProgrammeEditor::focusCycles()
{
    hideWarning();
    if (m_cycles.value == m_cycles.maximum)
        showWarning(CycleWarning);
}

void ProgrammeEditor::trim(int limit)
{
    // Keeps limit + 1 entries, the one-more rule that TrimMessage states; a trim that removes
    // nothing stays silent.
    if (m_list.truncate(limit + 1))
        emit playListTrimmed();
}

void ProgrammeEditor::showWarning(const QString& text)
{
    m_warning = text;
    emit warningShown(text);
}

void ProgrammeEditor::hideWarning()
{
    // warningHidden is sent even when nothing was showing.
    m_warning.reset();
    emit warningHidden();
}

ProgrammeEditor::AddResult ProgrammeEditor::add(std::optional<int> selectedSlot)
{
    if (!selectedSlot)
        return AddResult::NothingSelected;
    // Adding is allowed while the size is at most the cap, so the list can reach cap + 1 entries.
    // With a cap of 2, sizes 0, 1 and 2 accept, giving 3 entries.
    if (m_list.size() > m_cycleCap)
        return AddResult::NoRoom;
    m_list.append(PhraseSlots::name(m_settings, *selectedSlot));
    return AddResult::Added;
}

ProgrammeEditor::DeleteResult ProgrammeEditor::remove(bool hasCurrent,
                                                      const QList<int>& selectedRows)
{
    // With no current entry, an empty list and a non-empty one get different messages.
    if (!hasCurrent)
        return m_list.isEmpty() ? DeleteResult::NothingToDelete : DeleteResult::NothingCurrent;
    if (selectedRows.isEmpty())
        return DeleteResult::NothingSelected;
    m_list.removeRows(selectedRows);
    return DeleteResult::Deleted;
}

QString ProgrammeEditor::message(AddResult result)
{
    switch (result) {
    case AddResult::NothingSelected:
        return QStringLiteral("You must select an Item from the list Above to Add to list Below.");
    case AddResult::NoRoom:
        return QStringLiteral("With your current cycle settings there is no room to add more "
                              "phrases.  Try adding more cycle times.");
    case AddResult::Added:
        break;
    }
    // Added maps to an empty string.
    return {};
}

QString ProgrammeEditor::message(DeleteResult result)
{
    switch (result) {
    case DeleteResult::NothingCurrent:
        return QStringLiteral("You must select an Item from the list Below first!  Then press "
                              "Delete.");
    case DeleteResult::NothingToDelete:
        return QStringLiteral(
            "You must Add an Item from the list Above before you can delete anything!");
    case DeleteResult::Deleted:
    // These results also map to an empty string.
    case DeleteResult::NothingSelected:
        break;
    }
    return {};
}
