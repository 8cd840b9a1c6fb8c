// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScheduleRunner.h"

#include "SoundGate.h"

#include "PhraseSlots.h"
#include "PlayList.h"
#include "ProgrammeEditor.h"
#include "RepeatLoop.h"
#include "StoredProgramme.h"
#include "TimeSource.h"
#include "Timer.h"

#include <QLocale>

using namespace std::chrono_literals;

namespace {
// One tick of PT or ST stands for one minute: play and silence are counted down one tick at a
// time, not measured from a start time.
constexpr auto Minute = 60000ms;
// ST's last silence tick hands over to TT, which starts the next play phase this long afterwards
// rather than on the same tick.
constexpr auto HandOver = 100ms;
// A carriage return splits each status text into two lines.
const QChar CR(13);
} // namespace

// The time source makes all three timers, each parented to this runner; the runner holds
// references to the settings, loop and list it is given and does not own them.
ScheduleRunner::ScheduleRunner(SettingsStore& settings, TimeSource& time, RepeatLoop& loop,
                               PlayList& list, QObject* parent)
    : QObject(parent), m_settings(settings), m_time(time), m_loop(loop), m_list(list),
      PT(time.createTimer(this)), ST(time.createTimer(this)), TT(time.createTimer(this))
{
    PT->setObjectName(QStringLiteral("PT"));
    ST->setObjectName(QStringLiteral("ST"));
    TT->setObjectName(QStringLiteral("TT"));
    // Each timer drives one step: PT ends play minutes, ST ends silence minutes and TT starts the
    // next phase.
    connect(PT, &Timer::tick, this, &ScheduleRunner::onPlayMinute);
    connect(ST, &Timer::tick, this, &ScheduleRunner::onSilenceMinute);
    connect(TT, &Timer::tick, this, &ScheduleRunner::onTurn);
}

QString ScheduleRunner::playText(const QString& entry, const QString& time, int playMinutes)
{
    // The first line names the entry and the start time; after the CR comes the planned length,
    // split by ProgrammeEditor::hours and minutesPastHour.
    return QStringLiteral(" Now Playing:   ") + entry + QStringLiteral("   Started at:   ") + time +
           CR + QStringLiteral("  Scheduled to play for:   ") +
           QString::number(ProgrammeEditor::hours(playMinutes)) + QStringLiteral(" hours and ") +
           QString::number(ProgrammeEditor::minutesPastHour(playMinutes)) +
           QStringLiteral(" minutes. ");
}

QString ScheduleRunner::silenceText(const QString& time, int silenceMinutes)
{
    return QStringLiteral(" Now Enjoying Silence!  ") + QStringLiteral("   Started at:   ") + time +
           CR + QStringLiteral("  Scheduled to last for:   ") +
           QString::number(ProgrammeEditor::hours(silenceMinutes)) + QStringLiteral(" hours and ") +
           QString::number(ProgrammeEditor::minutesPastHour(silenceMinutes)) +
           QStringLiteral(" minutes. ");
}

QString ScheduleRunner::timeOfDay() const
{
    // The time comes from the injected time source, the same one that made the timers, and is
    // shown in the default locale's short format.
    return QLocale().toString(m_time.now().time(), QLocale::ShortFormat);
}

void ScheduleRunner::setStatus(const QString& text)
{
    // The text is kept as well as emitted, so status() returns it to anyone who asks later.
    m_status = text;
    emit statusChanged(text);
}

int ScheduleRunner::slotOfFirst() const
{
    // An entry no slot bears leaves the slot opened last.
    return PhraseSlots::lookup(m_settings, m_list.first()).value_or(m_loop.slot());
}

bool ScheduleRunner::start(const Programme& programme)
{
    // On an empty list nothing is touched: timers that are running keep running and no settings
    // are written.
    if (m_list.isEmpty())
        return false;
    // This stops the timers of a run already going, so none of them can tick into the new one.
    allOff();
    m_programme = programme;
    // Each phase removes one entry, so cycles + 1 are needed: with cycles 3 and a list [A, B], B
    // is appended twice, giving [A, B, B, B].
    while (m_list.size() < programme.cycles + 1)
        m_list.append(m_list.entries().constLast());
    m_cyclesLeft = programme.cycles;
    m_phase = 0;
    // Only the first cycles + 1 entries are stored, so list entries beyond them are not saved with
    // the programme.
    StoredProgramme::store(m_settings, programme.play, programme.silence, programme.cycles,
                           m_list.entries().mid(0, programme.cycles + 1));
    beginPhase();
    return true;
}

void ScheduleRunner::beginPhase()
{
    ++m_phase;
    m_state = State::Playing;
    const int slot = slotOfFirst();
    m_playLeft = m_programme.play;
    PT->setInterval(Minute);
    // After a silence, the minutes go on from the hand-over's deadline.
    PT->enableAfter(*TT);
    m_phaseSlot = slot;
    // The slot and the text are taken from the first entry before removeAt drops it, so this order
    // must stay.
    m_phaseText = playText(m_list.first(), timeOfDay(), m_programme.play);
    // While the gate is shut the gate's text is shown, but m_phaseText is kept so that onGate can
    // restore it when the gate opens.
    setStatus(gateShut() ? m_gate->statusText() : m_phaseText);
    m_list.removeAt(0);
    emit phaseStarted(m_phase);
    // A phrase that cannot be opened sounds nothing; the minutes go on.
    if (!gateShut())
        m_loop.play(slot, RepeatLoop::Source::Programme);
}

void ScheduleRunner::onPlayMinute()
{
    // The tick that finds m_playLeft at 1 is the phase's last. With play 2, the first tick takes
    // it to 1 and the second ends the phase.
    if (m_playLeft != 1) {
        --m_playLeft;
        return;
    }
    // With cycles 3 there are four play phases and three silences, because the last phase ends the
    // run instead of starting a silence.
    if (m_cyclesLeft != 0)
        startSilence();
    else
        end();
}

void ScheduleRunner::startSilence()
{
    m_state = State::Silence;
    ST->setInterval(Minute);
    m_silenceLeft = m_programme.silence;
    PT->setEnabled(false);
    ST->enableAfter(*PT);
    // A repetition that sounds plays to its end; no new one starts.
    m_loop.stop(RepeatLoop::StopReason::PhaseEnd);
    setStatus(silenceText(timeOfDay(), m_programme.silence));
    emit silenceStarted(m_phase);
}

void ScheduleRunner::onSilenceMinute()
{
    // On the last silence tick the count is not decremented: the state turns to Turning, and TT
    // now carries the run.
    if (m_silenceLeft == 1) {
        m_state = State::Turning;
        TT->setInterval(HandOver);
        TT->enableAfter(*ST);
        ST->setEnabled(false);
        return;
    }
    --m_silenceLeft;
}

void ScheduleRunner::onTurn()
{
    TT->setEnabled(false);
    // One silence has been used up; m_cyclesLeft reaching 0 makes the phase about to start the
    // last.
    --m_cyclesLeft;
    beginPhase();
}

void ScheduleRunner::end()
{
    m_loop.stop(RepeatLoop::StopReason::PhaseEnd);
    allOff();
    m_cyclesLeft = 0;
    m_state = State::Idle;
    // The list is refilled only with stored entries that some slot bears, so names nothing plays
    // are dropped.
    m_list.replace(StoredProgramme::readBorneEntries(m_settings, m_programme.cycles));
    emit finished();
}

void ScheduleRunner::stop(int cycleCap)
{
    allOff();
    m_loop.stop(RepeatLoop::StopReason::User);
    m_state = State::Idle;
    // Unlike end(), this gives exactly cycleCap + 1 entries, with empty strings where a key is
    // missing.
    m_list.replace(StoredProgramme::readRawEntries(m_settings, cycleCap));
}

void ScheduleRunner::leave()
{
    // Closing the window that runs the programme is the user's stop.
    m_loop.release(RepeatLoop::StopReason::User);
    // The list is left as it is, and so are the counters.
    allOff();
    m_state = State::Idle;
}

void ScheduleRunner::setGate(SoundGate* gate)
{
    // Everything the old gate connected to this runner is cut, so that gate no longer drives
    // onGate.
    if (m_gate)
        disconnect(m_gate, nullptr, this, nullptr);
    m_gate = gate;
    if (gate) {
        connect(gate, &SoundGate::stateChanged, this, &ScheduleRunner::onGate);
        // Checking at once means a gate that is already shut when it is attached silences the
        // phase that is running.
        onGate();
    }
}

bool ScheduleRunner::gateShut() const
{
    // With no gate attached the programme is never held back.
    return m_gate && m_gate->state() != SoundGate::State::Open;
}

void ScheduleRunner::onGate()
{
    // In a silence or a turn the programme sounds nothing, and the silence text stays shown.
    if (m_state != State::Playing)
        return;
    if (gateShut()) {
        // Quiet hours give their own stop reason; any other shut state counts as the daily limit.
        if (m_loop.isRepeating())
            m_loop.stop(m_gate->state() == SoundGate::State::QuietHours
                            ? RepeatLoop::StopReason::QuietHours
                            : RepeatLoop::StopReason::DailyLimit);
        setStatus(m_gate->statusText());
    } else {
        setStatus(m_phaseText);
        // A gate that opens on a phase already sounding (attached as the
        // programme starts) leaves it be: a restart would cut its first sound.
        if (!m_loop.isRepeating() || m_loop.slot() != m_phaseSlot)
            m_loop.play(m_phaseSlot, RepeatLoop::Source::Programme);
    }
}

void ScheduleRunner::allOff()
{
    // Only the timers stop; state, counters and the list are left to the caller.
    PT->setEnabled(false);
    ST->setEnabled(false);
    TT->setEnabled(false);
}
