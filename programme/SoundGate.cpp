// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundGate.h"

#include "LessonPlanner.h"

#include "SettingsBatch.h"
#include "SettingsStore.h"
#include "TimeSource.h"
#include "Timer.h"
#include "WallClock.h"

#include <QLocale>
#include <algorithm>

namespace {
const QString LimitSection = QStringLiteral("limit");
const QString DayKey = QStringLiteral("day");
// Noticing a jump of the wall clock as soon as the lessons do.
constexpr qint64 LongestWaitMs = LessonPlanner::LongestWaitSecs * 1000LL;
} // namespace

SoundGate::SoundGate(const SettingsStore& settings, SettingsStore& data, TimeSource& time,
                     RepeatLoop& loop, QObject* parent)
    : QObject(parent), m_settings(settings), m_data(data), m_time(time), m_loop(loop),
      m_wake(time.createTimer(this))
{
    connect(m_wake, &Timer::tick, this, &SoundGate::update);
    connect(&loop, &RepeatLoop::started, this, &SoundGate::onStarted);
    connect(&loop, &RepeatLoop::stopped, this, &SoundGate::onStopped);
    reload();
}

QTimeZone SoundGate::zone() const
{
    return m_time.zone();
}

QDateTime SoundGate::now() const
{
    return m_time.now().toUTC();
}

QDate SoundGate::today() const
{
    return now().toTimeZone(zone()).date();
}

void SoundGate::reload()
{
    m_quiet = LessonSettings::readQuietHours(m_settings);
    m_limit = LessonSettings::readDailyLimit(m_settings);
    const QDate stored = QDate::fromString(m_data.read(LimitSection, DayKey), Qt::ISODate);
    if (!m_day.isValid() && stored == today()) {
        m_day = stored;
        m_usedMs = m_data.value(LessonSettings::limitUsedSeconds()) * 1000LL;
    }
    update();
}

void SoundGate::rollOver()
{
    const QDate day = today();
    if (m_day == day)
        return;
    // A stretch that runs over midnight counts from midnight on the new day.
    if (m_soundingSince)
        m_soundingSince =
            std::max(*m_soundingSince, WallClock::instantOf(day, QTime(0, 0), zone()));
    m_day = day;
    m_usedMs = 0;
}

qint64 SoundGate::soundToday() const
{
    if (m_day != today())
        return m_soundingSince
                   ? std::max<qint64>(
                         0, WallClock::instantOf(today(), QTime(0, 0), zone()).msecsTo(now()))
                   : 0;
    const qint64 running =
        m_soundingSince ? std::max<qint64>(0, m_soundingSince->msecsTo(now())) : 0;
    return m_usedMs + running;
}

QString SoundGate::statusText() const
{
    switch (m_state) {
    case State::QuietHours:
        return QStringLiteral("Quiet hours until ") + m_quiet.endText();
    case State::DailyLimit:
        return QStringLiteral("Daily limit of %1 minutes reached: silent until midnight")
            .arg(m_limit.minutes);
    case State::Open:
        break;
    }
    return {};
}

void SoundGate::update()
{
    rollOver();
    const QDateTime at = now();
    const QTimeZone z = zone();
    const qint64 limitMs = qint64(m_limit.minutes) * 60'000;
    State state = State::Open;
    if (m_quiet.contains(at, z))
        state = State::QuietHours;
    else if (m_limit.on && soundToday() >= limitMs)
        state = State::DailyLimit;

    // Wake at the next change: the quiet hours beginning or ending, midnight,
    // the limit reached by the sound that runs.
    qint64 waitMs = LongestWaitMs;
    if (const QDateTime change = m_quiet.nextChange(at, z); change.isValid())
        waitMs = std::min(waitMs, at.msecsTo(change));
    waitMs = std::min(waitMs, at.msecsTo(WallClock::instantOf(today().addDays(1), QTime(0, 0), z)));
    if (m_limit.on && m_soundingSince && state == State::Open)
        waitMs = std::min(waitMs, limitMs - soundToday());
    m_wake->setEnabled(false);
    m_wake->setInterval(std::chrono::milliseconds(std::max<qint64>(1, waitMs)));
    m_wake->setEnabled(true);

    if (state != m_state) {
        m_state = state;
        emit stateChanged(state);
        // The programme and the lesson have stopped their own sound on the
        // signal; a phrase left repeating by hand would go on all night.
        if (state == State::QuietHours && m_state == state && m_loop.isRepeating())
            m_loop.stop(RepeatLoop::StopReason::QuietHours);
    }
}

void SoundGate::onStarted()
{
    rollOver();
    if (!m_soundingSince)
        m_soundingSince = now();
    update();
}

void SoundGate::onStopped()
{
    rollOver();
    if (m_soundingSince) {
        m_usedMs += std::max<qint64>(0, m_soundingSince->msecsTo(now()));
        m_soundingSince.reset();
        store();
    }
    update();
}

void SoundGate::store()
{
    SettingsBatch batch;
    batch.set(LimitSection, DayKey, m_day.toString(Qt::ISODate));
    // Counted on from a count held to a day's length, it stays a day's at most.
    const NumberKey used = LessonSettings::limitUsedSeconds();
    batch.set(used, static_cast<int>(std::min<qint64>(m_usedMs / 1000, used.rule.most)));
    m_data.apply(batch);
}
