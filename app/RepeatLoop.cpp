// SPDX-License-Identifier: GPL-3.0-or-later
#include "RepeatLoop.h"

#include "PhraseSlots.h"
#include "SharedState.h"
#include "Timer.h"
#include "WaveDevice.h"

#include <algorithm>

RepeatLoop::RepeatLoop(WaveDevice& player, Timer& repeatTimer, SettingsStore& settings,
                       SharedState& state, QObject* parent)
    : QObject(parent), m_player(player), m_timer(repeatTimer), m_settings(settings), m_state(state)
{
    connect(&m_timer, &Timer::tick, this, &RepeatLoop::repeat);
}

void RepeatLoop::setPause(int pauseMs)
{
    m_pause = std::clamp(pauseMs, 0, 10000);
}

std::chrono::milliseconds RepeatLoop::repeatInterval() const
{
    return std::chrono::milliseconds(m_state.playLen + m_pause);
}

void RepeatLoop::playit()
{
    m_player.command(QStringLiteral("stop"));
    m_player.command(QStringLiteral("close"));
    m_player.setNotify(false);
    m_player.setWait(true);
    m_player.setShareable(false);
    m_player.setDeviceType(QStringLiteral("WaveAudio"));
    m_player.setFileName(PhraseSlots::file(m_settings, m_state.curSlot));
    m_player.command(QStringLiteral("Open"));
    m_player.command(QStringLiteral("prev"));
    m_player.command(QStringLiteral("play"));
    m_state.playLen = m_player.length();
    emit phraseStarted();
    m_timer.setInterval(repeatInterval());
    m_timer.setEnabled(true);
}

void RepeatLoop::repeat()
{
    // The gap that has just ended is the interval the timer ran with; the
    // player places this start exactly that far after the last one.
    const std::chrono::milliseconds elapsed = m_timer.interval();
    m_timer.setInterval(repeatInterval());
    m_player.command(QStringLiteral("prev"));
    m_player.setCue(elapsed);
    m_player.command(QStringLiteral("play"));
}

void RepeatLoop::stopAndRelease()
{
    m_timer.setEnabled(false);
    m_player.command(QStringLiteral("close"));
}

void RepeatLoop::suspend()
{
    m_timer.setEnabled(false);
    m_player.command(QStringLiteral("stop"));
}
