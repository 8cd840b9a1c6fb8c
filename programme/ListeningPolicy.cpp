// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListeningPolicy.h"

#include "RepeatLoop.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "TimeSource.h"
#include "Timer.h"

// The wake timer comes from the time source, and check is run on every event that can change the
// answer.
ListeningPolicy::ListeningPolicy(SettingsStore& settings, TimeSource& time, RepeatLoop& loop,
                                 Inputs inputs, QObject* parent)
    : QObject(parent), m_settings(settings), m_time(time), m_loop(loop),
      m_inputs(std::move(inputs)), m_wake(time.createTimer(this))
{
    connect(m_wake, &Timer::tick, this, [this] {
        // Disabled before the check so it fires once; armFor enables it again only when a time
        // still lies ahead.
        m_wake->setEnabled(false);
        check();
    });
    connect(&loop, &RepeatLoop::started, this, &ListeningPolicy::check);
    connect(&loop, &RepeatLoop::stopped, this, [this] {
        // Silence starts after the phrase and its tail: a 2000 ms phrase stopped now gives silence
        // from 2.5 s on; a negative length counts as 0.
        m_silentFrom = m_time.now().addMSecs(std::max<qint64>(0, m_loop.phraseLength()) + TailMs);
        check();
    });
    // Sets why and the wake time from the start, with the microphone closed until told otherwise.
    check();
}

void ListeningPolicy::setListenNow(bool on)
{
    m_listenNow = on;
    check();
}

void ListeningPolicy::lessonEnded()
{
    // Each ended lesson sets the span afresh from now, minutes times 60 seconds, in place of any
    // span still running.
    m_afterLessonUntil =
        m_time.now().addSecs(60LL * m_settings.value(SettingKeys::listenAfterLessonMinutes()));
    check();
}

void ListeningPolicy::otherSoundPlayed(qint64 lengthMs)
{
    const QDateTime until = m_time.now().addMSecs(std::max<qint64>(0, lengthMs) + TailMs);
    // Only a later end replaces the one held, so a short clip never cuts short a longer sound
    // still dying away.
    if (!m_silentFrom.isValid() || until > m_silentFrom)
        m_silentFrom = until;
    check();
}

// The order is the rule: off beats everything, then sound, then the recorder; listen now comes
// before a programme's silence and the time after a lesson.
ListeningPolicy::Why ListeningPolicy::decide(const QDateTime& now) const
{
    const bool on = m_settings.value(SettingKeys::listeningOn());
    if (!on && !m_listenNow)
        return Why::Off;
    if (m_loop.isRepeating() || (m_silentFrom.isValid() && now < m_silentFrom))
        return Why::Sounding;
    // An input left empty counts as false.
    if (m_inputs.recorderOpen && m_inputs.recorderOpen())
        return Why::RecorderOpen;
    if (m_listenNow)
        return Why::ListenNow;
    if (m_inputs.programmeSilent && m_inputs.programmeSilent())
        return Why::ProgrammeSilence;
    if (m_afterLessonUntil.isValid() && now < m_afterLessonUntil)
        return Why::AfterLesson;
    return Why::NotNow;
}

void ListeningPolicy::armFor(const QDateTime& now)
{
    // Wake at the next moment the answer may change by time alone.
    QDateTime next;
    // The earlier of the two times still ahead; times already past are left out.
    for (const QDateTime& t : {m_silentFrom, m_afterLessonUntil}) {
        if (t.isValid() && t > now && (!next.isValid() || t < next))
            next = t;
    }
    m_wake->setEnabled(false);
    if (!next.isValid())
        return;
    // At least 1 ms, so a time a moment ahead still arms the timer with an interval above zero.
    m_wake->setInterval(std::chrono::milliseconds(std::max<qint64>(1, now.msecsTo(next))));
    m_wake->setEnabled(true);
}

void ListeningPolicy::check()
{
    const QDateTime now = m_time.now();
    m_why = decide(now);
    armFor(now);
    // Only these three reasons open the microphone.
    const bool open =
        m_why == Why::ListenNow || m_why == Why::ProgrammeSilence || m_why == Why::AfterLesson;
    // The signal goes out only when the state changes, though why is updated on every check.
    if (open == m_open)
        return;
    m_open = open;
    emit microphoneChanged(open);
}
