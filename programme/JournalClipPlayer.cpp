// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalClipPlayer.h"

#include "AppContext.h"
#include "Dialogs.h"
#include "WaveAudio.h"

#include <QWidget>

JournalClipPlayer::JournalClipPlayer(AppContext& context, QWidget* window)
    : QObject(window), m_context(context), m_window(window)
{
}

void JournalClipPlayer::play(const Journal::HeardAttempt& heard)
{
    m_playing = heard.clip;
    // The clip is named as playing before play is asked, and cleared if play fails, so
    // stopIfPlaying never stops a sound that is not this clip's.
    if (!m_context.audio.sound().play(heard.clip, false)) {
        m_playing.clear();
        m_context.dialogs.message(m_window, QStringLiteral("Parlavo!"),
                                  QStringLiteral("The clip could not be played: ") + heard.clip,
                                  MessageStyle::Critical);
        return;
    }
    // The clip keeps the quarter second before the attempt.
    emit clipPlayed(heard.lengthMs + 250);
}

void JournalClipPlayer::stopIfPlaying(const QString& clip)
{
    // Once another clip has replaced this one, nothing is stopped.
    if (m_playing != clip)
        return;
    m_context.audio.sound().stop();
    m_playing.clear();
}
