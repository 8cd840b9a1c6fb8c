// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalKeeper.h"

#include "JournalWriter.h"
#include "PhraseSlots.h"
#include "TimeSource.h"
#include "Timer.h"

JournalKeeper::JournalKeeper(JournalWriter& writer, RepeatLoop& loop, SettingsStore& settings,
                             TimeSource& time, QObject* parent)
    : QObject(parent), m_writer(writer), m_loop(loop), m_settings(settings), m_time(time),
      m_mark(time.createTimer(this))
{
    // The timer comes from the time source with this as its parent. It is enabled only from a
    // stretch's start to its stop, and ticks every MarkEverySecs, which is 60 seconds.
    m_mark->setInterval(std::chrono::seconds(MarkEverySecs));
    connect(m_mark, &Timer::tick, this, [this] {
        // A tick that arrives when nothing is sounding writes no mark.
        if (m_sounding)
            m_writer.markStretch(nowMs());
    });
    connect(&loop, &RepeatLoop::started, this, &JournalKeeper::onStarted);
    connect(&loop, &RepeatLoop::stopped, this, &JournalKeeper::onStopped);
}

JournalKeeper::~JournalKeeper()
{
    // A stretch still open ends as Quit, so the writer gets its end before the keeper goes.
    if (m_sounding)
        onStopped(m_sounding->slot, RepeatLoop::StopReason::Quit);
}

qint64 JournalKeeper::nowMs() const
{
    return m_time.now().toMSecsSinceEpoch();
}

QTimeZone JournalKeeper::zone() const
{
    return m_time.zone();
}

int JournalKeeper::offsetAt(qint64 ms) const
{
    // The offset is taken at that instant, so a stretch that runs across a change of clocks keeps
    // the offset of its start; for a zone one hour ahead of UTC it is 3600.
    return zone().offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
}

std::optional<Journal::Stretch> JournalKeeper::sounding() const
{
    if (!m_sounding)
        return std::nullopt;
    Journal::Stretch s = *m_sounding;
    // The end is never before the start, so a clock set back cannot give a negative length.
    s.endMs = std::max(s.startMs, nowMs());
    return s;
}

Journal::Ending JournalKeeper::endingOf(RepeatLoop::StopReason reason)
{
    using R = RepeatLoop::StopReason;
    using E = Journal::Ending;
    switch (reason) {
    case R::User:
        return E::StopButton;
    case R::Switch:
        return E::OtherPhrase;
    case R::MenuCommand:
        return E::MenuCommand;
    case R::PhaseEnd:
        return E::PhaseEnd;
    case R::Quit:
        return E::Quit;
    case R::LessonEnd:
        return E::LessonEnd;
    case R::QuietHours:
        return E::QuietHours;
    case R::DailyLimit:
        return E::DailyLimit;
    }
    // This is reached only by a value that matches none of the cases.
    return E::StopButton;
}

Journal::MissedWhy JournalKeeper::whyOf(LessonPlanner::Missed why)
{
    using M = LessonPlanner::Missed;
    using W = Journal::MissedWhy;
    switch (why) {
    case M::NotRunning:
        return W::NotRunning;
    case M::SoundBusy:
        return W::SoundBusy;
    case M::RecorderOpen:
        return W::RecorderOpen;
    case M::QuietHours:
        return W::QuietHours;
    case M::DailyLimit:
        return W::DailyLimit;
    }
    return W::NotRunning;
}

void JournalKeeper::onStarted(int slot, RepeatLoop::Source source)
{
    if (m_sounding) // never left open: a start without a stop ends the one before
        onStopped(m_sounding->slot, RepeatLoop::StopReason::Switch);
    Journal::Stretch s;
    s.startMs = nowMs();
    s.endMs = s.startMs;
    s.open = true;
    s.utcOffsetSecs = offsetAt(s.startMs);
    s.slot = slot;
    s.phrase = PhraseSlots::name(m_settings, slot);
    s.file = PhraseSlots::file(m_settings, slot);
    // Any source other than Hand or Programme is kept as Lesson.
    s.source = source == RepeatLoop::Source::Hand        ? Journal::Source::Hand
               : source == RepeatLoop::Source::Programme ? Journal::Source::Programme
                                                         : Journal::Source::Lesson;
    // The loop's pause is read once, at the start, and kept with the stretch.
    s.pauseMs = m_loop.pause();
    m_sounding = s;
    m_writer.beginStretch(s);
    m_mark->setEnabled(true);
}

void JournalKeeper::onStopped(int, RepeatLoop::StopReason reason)
{
    // A stop with no stretch open is ignored. The slot argument is not used: whatever slot is
    // passed, the one open stretch is the one that ends.
    if (!m_sounding)
        return;
    m_mark->setEnabled(false);
    // The timer is stopped before the end is written, and the end is clamped as in sounding.
    m_writer.endStretch(std::max(m_sounding->startMs, nowMs()), endingOf(reason));
    m_sounding.reset();
}

void JournalKeeper::lessonMissed(const LessonPlanner::Occurrence& lesson, LessonPlanner::Missed why)
{
    Journal::MissedLesson m;
    m.startMs = lesson.start.toMSecsSinceEpoch();
    m.endMs = lesson.end.toMSecsSinceEpoch();
    // The offset is the one at the lesson's planned start.
    m.utcOffsetSecs = offsetAt(m.startMs);
    m.slot = lesson.lesson.slot;
    // The play list slot has no phrase name of its own in the settings, so it gets a fixed label.
    m.phrase = m.slot == Lesson::PlayList ? QStringLiteral("Play list")
                                          : PhraseSlots::name(m_settings, m.slot);
    m.why = whyOf(why);
    m_writer.addMissed(m);
}
