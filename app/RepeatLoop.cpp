// SPDX-License-Identifier: GPL-3.0-or-later
#include "RepeatLoop.h"

#include "PhraseSlots.h"
#include "SharedState.h"
#include "TimeSource.h"
#include "Timer.h"
#include "WaveDevice.h"

#include <algorithm>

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
    m_player.setNotify(false);
    m_player.setWait(true);
    m_player.setShareable(false);
    m_player.setDeviceType(QStringLiteral("WaveAudio"));
    m_player.setFileName(PhraseSlots::file(m_settings, m_state.curSlot));
    m_player.command(QStringLiteral("Open"));
}

void RepeatLoop::playit()
{
    open();
    m_player.command(QStringLiteral("prev"));
    m_player.command(QStringLiteral("play"));
    m_state.playLen = m_player.length();
    emit phraseStarted();
    T1->setInterval(repeatInterval());
    T1->setEnabled(true);
}

void RepeatLoop::startPhase()
{
    open();
    m_state.playLen = m_player.length();
    // Due at once: the tick plays the first repetition and re-arms to the
    // phrase length plus the pause from its own deadline.
    T1->setInterval(std::chrono::milliseconds(1));
    T1->setEnabled(true);
}

void RepeatLoop::repeat()
{
    // The gap that has just ended is the interval the timer ran with; the
    // player places this start exactly that far after the last one.
    const std::chrono::milliseconds elapsed = T1->interval();
    T1->setInterval(repeatInterval());
    m_player.command(QStringLiteral("prev"));
    m_player.setCue(elapsed);
    m_player.command(QStringLiteral("play"));
}

void RepeatLoop::halt()
{
    T1->setEnabled(false);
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
