// SPDX-License-Identifier: GPL-3.0-or-later
#include "RepeatLoop.h"

#include "PhraseSlots.h"
#include "SharedState.h"
#include "TimeSource.h"
#include "Timer.h"
#include "WaveDevice.h"

#include <algorithm>

namespace {
qint64 toNs(std::chrono::milliseconds ms)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(ms).count();
}
} // namespace

RepeatLoop::RepeatLoop(WaveDevice& player, TimeSource& time, SettingsStore& settings,
                       SharedState& state, QObject* parent)
    : QObject(parent), m_player(player), T1(time.createTimer(this)), m_settings(settings),
      m_state(state)
{
    T1->setObjectName(QStringLiteral("T1"));
    connect(T1, &Timer::tick, this, &RepeatLoop::repeat);
}

void RepeatLoop::setPause(int pauseMs)
{
    const int pause = std::clamp(pauseMs, 0, 10000);
    if (pause == m_pause)
        return;
    m_pause = pause;
    emit pauseChanged(m_pause);
}

bool RepeatLoop::isRepeating() const
{
    return T1->isEnabled();
}

std::chrono::milliseconds RepeatLoop::repeatInterval() const
{
    return std::chrono::milliseconds(m_state.playLen + m_pause);
}

void RepeatLoop::open()
{
    m_player.command(QStringLiteral("stop"));
    m_player.command(QStringLiteral("close"));
    m_player.openWaveFile(PhraseSlots::file(m_settings, m_state.curSlot));
}

void RepeatLoop::playit()
{
    open();
    m_state.playLen = m_player.length();
    // The timer is armed first so that this play and every repetition sit on
    // one grid of its deadlines: the first gap is as long as the others.
    T1->setInterval(repeatInterval());
    T1->setEnabled(true);
    m_player.command(QStringLiteral("prev"));
    if (T1->isArmed())
        m_player.setCue(T1->nextDeadline() - toNs(T1->interval()));
    m_player.command(QStringLiteral("play"));
    emit phraseStarted();
    announceNext();
}

void RepeatLoop::startPhase()
{
    open();
    m_state.playLen = m_player.length();
    // Due at once: the tick plays the first repetition and re-arms to the
    // phrase length plus the pause from its own deadline.
    T1->setInterval(std::chrono::milliseconds(1));
    T1->setEnabled(true);
    announceNext();
}

void RepeatLoop::repeat()
{
    // Each repetition belongs to its tick's deadline, not to the moment the
    // tick is handled, nor to the previous start plus an interval.
    const qint64 due = T1->tickDeadline();
    T1->setInterval(repeatInterval());
    m_player.command(QStringLiteral("prev"));
    m_player.setCue(due);
    m_player.command(QStringLiteral("play"));
    announceNext();
}

void RepeatLoop::announceNext()
{
    // The next repetition is known a whole interval ahead: the player queues
    // it now, so a busy window thread cannot make it late.
    if (T1->isArmed())
        m_player.expectPlayAt(T1->nextDeadline());
}

void RepeatLoop::halt()
{
    T1->setEnabled(false);
    m_player.withdrawExpected();
}

void RepeatLoop::suspend()
{
    T1->setEnabled(false);
    m_player.command(QStringLiteral("stop"));
}

void RepeatLoop::stopAndRelease()
{
    T1->setEnabled(false);
    m_player.command(QStringLiteral("close"));
}
