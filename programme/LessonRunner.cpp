// SPDX-License-Identifier: GPL-3.0-or-later
#include "LessonRunner.h"

#include "Dialogs.h"
#include "LessonTimetable.h"
#include "PhraseSlots.h"
#include "SettingKeys.h"
#include "SettingsBatch.h"
#include "SettingsReport.h"
#include "SettingsStore.h"
#include "StoredProgramme.h"
#include "TimeSource.h"
#include "Timer.h"

#include <algorithm>

namespace {
const QString StateSection = QStringLiteral("lessonstate");
// The play-list entry the next play-list lesson plays, counting from 0.
const QString NextEntryKey = QStringLiteral("nextentry");
} // namespace

LessonRunner::LessonRunner(SettingsStore& settings, TimeSource& time, RepeatLoop& loop,
                           SoundGate& gate, Dialogs& dialogs, Busy busy, QObject* parent)
    : QObject(parent), m_settings(settings), m_time(time), m_loop(loop), m_gate(gate),
      m_dialogs(dialogs), m_busy(std::move(busy)), m_look(time.createTimer(this))
{
    connect(m_look, &Timer::tick, this, &LessonRunner::check);
    connect(&loop, &RepeatLoop::started, this,
            [this](int, RepeatLoop::Source source) { m_sounding = source; });
    connect(&loop, &RepeatLoop::stopped, this,
            [this](int, RepeatLoop::StopReason reason) { onStopped(reason); });
    connect(&gate, &SoundGate::stateChanged, this, &LessonRunner::onGate);
    reload();
}

void LessonRunner::reload()
{
    const LessonTimetable::Read read = LessonTimetable::read(m_settings);
    m_planner.setLessons(read.lessons);
    if (!m_reportedSkipped) {
        // The one report of the settings file's lines that are not read as
        // they stand: the lessons left out and the values read otherwise.
        const QString text =
            SettingsReport::text(read.skipped, SettingsReport::valuesNotAsWritten(m_settings));
        if (!text.isEmpty()) {
            // Once a run, and once the program's windows are up: the Lessons
            // window shows the rows again until it is saved.
            m_reportedSkipped = true;
            QMetaObject::invokeMethod(
                this,
                [this, text] {
                    m_dialogs.message(QStringLiteral("Parlavo!"), text, MessageStyle::Information);
                },
                Qt::QueuedConnection);
        }
    }
    check();
}

LessonPlanner::Blocked LessonRunner::blocked() const
{
    if (m_busy.recorderOpen && m_busy.recorderOpen())
        return LessonPlanner::Blocked::RecorderOpen;
    if ((m_busy.programmeRunning && m_busy.programmeRunning()) ||
        (m_sounding && *m_sounding != RepeatLoop::Source::Lesson))
        return LessonPlanner::Blocked::SoundBusy;
    switch (m_gate.state()) {
    case SoundGate::State::QuietHours:
        return LessonPlanner::Blocked::QuietHours;
    case SoundGate::State::DailyLimit:
        return LessonPlanner::Blocked::DailyLimit;
    case SoundGate::State::Open:
        break;
    }
    return LessonPlanner::Blocked::Nothing;
}

void LessonRunner::check()
{
    const QDateTime now = m_time.now().toUTC();
    const LessonPlanner::Step step = m_planner.evaluate(now, m_time.zone(), blocked());
    if (step.stop && m_playing)
        endSound(RepeatLoop::StopReason::LessonEnd);
    for (const LessonPlanner::MissedLesson& missed : step.missed)
        emit lessonMissed(missed.occurrence, missed.why);
    if (step.start)
        start(*step.start);
    armFor(now);
}

void LessonRunner::armFor(const QDateTime& now)
{
    const qint64 waitMs = std::max<qint64>(1, now.msecsTo(m_planner.nextCheck(now, m_time.zone())));
    m_look->setEnabled(false);
    m_look->setInterval(std::chrono::milliseconds(waitMs));
    m_look->setEnabled(true);
}

int LessonRunner::slotFor(const Lesson& lesson)
{
    if (lesson.slot != Lesson::PlayList)
        return lesson.slot;
    // The play list in turn: one entry a lesson, from where the last one
    // stopped; an entry no slot bears is passed over.
    const StoredProgramme::Times times = StoredProgramme::readTimes(m_settings);
    const QStringList entries = StoredProgramme::readBorneEntries(m_settings, times.cycles);
    if (entries.isEmpty())
        return 1;
    const int next = std::max(0, m_settings.read(StateSection, NextEntryKey).toInt()) %
                     static_cast<int>(entries.size());
    SettingsBatch batch;
    batch.set(StateSection, NextEntryKey,
              QString::number((next + 1) % static_cast<int>(entries.size())));
    m_settings.apply(batch);
    return PhraseSlots::lookup(m_settings, entries[next]).value_or(1);
}

void LessonRunner::start(const LessonPlanner::Occurrence& occurrence)
{
    m_pauseBefore = m_loop.pause();
    m_loop.setPause(occurrence.lesson.pauseMs);
    m_playing = occurrence;
    m_loop.play(slotFor(occurrence.lesson), RepeatLoop::Source::Lesson);
    emit lessonStarted(occurrence);
}

void LessonRunner::endSound(RepeatLoop::StopReason reason)
{
    m_ending = true;
    m_loop.stop(reason);
    m_ending = false;
    if (m_playing) {
        m_playing.reset();
        m_loop.setPause(m_pauseBefore);
        emit lessonEnded();
    }
}

void LessonRunner::onStopped(RepeatLoop::StopReason)
{
    const bool wasLesson = m_sounding == RepeatLoop::Source::Lesson;
    m_sounding.reset();
    // The sound may be free for a lesson that waits: look again once the
    // stop's own steps (perhaps a switch to another phrase) are done.
    m_look->setEnabled(false);
    m_look->setInterval(std::chrono::milliseconds(1));
    m_look->setEnabled(true);
    if (m_ending || !wasLesson || !m_playing)
        return;
    // Stopped by someone else: the stop button, another phrase, a menu
    // command. The lesson is over for today.
    m_planner.lessonStopped();
    m_playing.reset();
    emit lessonEnded();
}

void LessonRunner::onGate(SoundGate::State state)
{
    if (state != SoundGate::State::Open && m_playing) {
        m_planner.lessonStopped();
        endSound(state == SoundGate::State::QuietHours ? RepeatLoop::StopReason::QuietHours
                                                       : RepeatLoop::StopReason::DailyLimit);
    }
    check();
}
