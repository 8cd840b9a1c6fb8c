// SPDX-License-Identifier: GPL-3.0-or-later
#include "LessonPlanner.h"

#include "WallClock.h"

#include <algorithm>

namespace {
// A suspend of a few days still reports the lessons it cost; further back
// nobody is helped by a list of them.
constexpr int DaysLookedBack = 8;
} // namespace

void LessonPlanner::setLessons(const QList<Lesson>& lessons)
{
    m_lessons = lessons;
    // A lesson edited away or switched off no longer waits; one sounding
    // plays on until its time is over or it is stopped.
    m_waiting.removeIf([this](QHash<QString, Waiting>::iterator entry) {
        const Occurrence& o = entry.value().occurrence;
        return o.row >= m_lessons.size() || m_lessons[o.row] != o.lesson;
    });
}

QString LessonPlanner::keyOf(const Occurrence& o)
{
    // The lesson's own time is part of it: a row moved to a later hour the
    // same day is a new lesson.
    return QStringLiteral("%1/%2/%3")
        .arg(o.row)
        .arg(o.date.toString(Qt::ISODate), o.lesson.start.toString(QStringLiteral("HH:mm")));
}

LessonPlanner::Missed LessonPlanner::missedFor(Blocked blocked)
{
    switch (blocked) {
    case Blocked::RecorderOpen:
        return Missed::RecorderOpen;
    case Blocked::QuietHours:
        return Missed::QuietHours;
    case Blocked::DailyLimit:
        return Missed::DailyLimit;
    case Blocked::SoundBusy:
    case Blocked::Nothing:
        break;
    }
    return Missed::SoundBusy;
}

QList<LessonPlanner::Occurrence> LessonPlanner::occurrencesAround(const QDateTime& now,
                                                                  const QTimeZone& zone) const
{
    QList<Occurrence> found;
    const QDate today = now.toTimeZone(zone).date();
    for (int row = 0; row < m_lessons.size(); ++row) {
        const Lesson& lesson = m_lessons[row];
        if (!lesson.enabled)
            continue;
        for (int back = DaysLookedBack; back >= -1; --back) {
            const QDate date = today.addDays(-back);
            if (!lesson.playsOn(date.dayOfWeek()))
                continue;
            const QDateTime start = WallClock::instantOf(date, lesson.start, zone);
            found.append({row, lesson, date, start, start.addSecs(lesson.minutes * 60)});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Occurrence& a, const Occurrence& b) { return a.start < b.start; });
    return found;
}

LessonPlanner::Step LessonPlanner::evaluate(const QDateTime& now, const QTimeZone& zone,
                                            Blocked blocked)
{
    Step step;
    if (m_active && (now >= m_active->end || now < m_active->start)) {
        step.stop = true;
        m_active.reset();
    }

    const std::optional<QDateTime> lastLook = m_lastLook;
    m_lastLook = now;
    const QDate today = now.toTimeZone(zone).date();
    for (const Occurrence& o : occurrencesAround(now, zone)) {
        const QString key = keyOf(o);
        if (o.start > now || m_handled.contains(key))
            continue;
        const auto waiting = m_waiting.constFind(key);
        const bool isWaiting = waiting != m_waiting.cend();
        // Begun while nobody looked: the program was not running, the
        // computer slept, or the clock was put forward past it.
        const bool unseen = !lastLook || o.start > *lastLook;
        if (now >= o.end || (!isWaiting && o.start.secsTo(now) > GraceSecs)) {
            m_handled.insert(key);
            if (isWaiting)
                step.missed.append({o, missedFor(waiting->why)});
            // A row edited in after its start is no lesson missed, nor is
            // one of an earlier day at the program's first look.
            else if (unseen && (lastLook || o.date == today))
                step.missed.append({o, Missed::NotRunning});
            m_waiting.remove(key);
            continue;
        }
        const Blocked why = (m_active || step.start) ? Blocked::SoundBusy : blocked;
        if (why != Blocked::Nothing) {
            m_waiting.insert(key, {o, why});
            continue;
        }
        m_waiting.remove(key);
        m_handled.insert(key);
        step.start = o;
        m_active = o;
    }

    // Keys of days no lesson can come back to.
    const QDate oldest = today.addDays(-DaysLookedBack - 2);
    for (auto it = m_handled.begin(); it != m_handled.end();) {
        const QDate date = QDate::fromString(it->section(QLatin1Char('/'), 1, 1), Qt::ISODate);
        it = date < oldest ? m_handled.erase(it) : std::next(it);
    }
    return step;
}

void LessonPlanner::lessonStopped()
{
    m_active.reset();
}

QList<LessonPlanner::Occurrence> LessonPlanner::waiting() const
{
    QList<Occurrence> list;
    for (const Waiting& w : m_waiting)
        list.append(w.occurrence);
    std::sort(list.begin(), list.end(),
              [](const Occurrence& a, const Occurrence& b) { return a.start < b.start; });
    return list;
}

QDateTime LessonPlanner::nextCheck(const QDateTime& now, const QTimeZone& zone) const
{
    QDateTime next = now.addSecs(LongestWaitSecs);
    if (m_active)
        next = std::min(next, m_active->end);
    for (const Waiting& w : m_waiting)
        next = std::min(next, w.occurrence.end);
    for (const Occurrence& o : occurrencesAround(now, zone)) {
        if (o.start > now && !m_handled.contains(keyOf(o))) {
            next = std::min(next, o.start);
            break;
        }
    }
    return next;
}
