// SPDX-License-Identifier: GPL-3.0-or-later
#include "RepeatLoop.h"

#include "PhraseLoudness.h"
#include "PhraseSlots.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "TimeSource.h"
#include "Timer.h"
#include "WaveAudio.h"
#include "WaveDevice.h"

#include <algorithm>

namespace {
qint64 toNs(std::chrono::milliseconds ms)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(ms).count();
}
} // namespace

RepeatLoop::RepeatLoop(WaveAudio& audio, TimeSource& time, SettingsStore& settings, QObject* parent)
    : QObject(parent), MMC1(audio.createDevice()), T1(time.createTimer(this)), m_settings(settings)
{
    T1->setObjectName(QStringLiteral("T1"));
    connect(T1, &Timer::tick, this, &RepeatLoop::repeat);
}

void RepeatLoop::playEvenly(SettingsStore& data)
{
    m_data = &data;
    connect(&m_settings, &SettingsStore::changed, this, &RepeatLoop::updateGainOn);
    connect(&data, &SettingsStore::changed, this, &RepeatLoop::updateGainOn);
    updateGain();
}

void RepeatLoop::updateGainOn(const QString& section, const QString& key)
{
    if (section == SettingKeys::loudnessTarget().section &&
        (key.isEmpty() || key == SettingKeys::loudnessTarget().key ||
         key == SettingKeys::phraseVolume(m_slot).key ||
         key == SettingKeys::loudnessMeasure(m_slot).key ||
         key == SettingKeys::loudnessFile(m_slot).key))
        updateGain();
}

RepeatLoop::~RepeatLoop() = default;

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
    return std::chrono::milliseconds(m_length + m_pause);
}

void RepeatLoop::open(int slot)
{
    m_slot = slot;
    MMC1->command(QStringLiteral("stop"));
    MMC1->command(QStringLiteral("close"));
    updateGain();
    MMC1->openWaveFile(PhraseSlots::file(m_settings, m_slot));
    m_length = MMC1->length();
}

void RepeatLoop::updateGain()
{
    MMC1->setGain(m_data ? PhraseLoudness::playbackGain(m_settings, *m_data, m_slot) : 1.0);
}

void RepeatLoop::play(int slot, Source source)
{
    if (m_sounding)
        endRepeats(StopReason::Switch);
    open(slot);
    if (source == Source::Hand) {
        playNow();
    } else {
        // Due at once: the tick plays the first repetition and re-arms to
        // the phrase length plus the pause from its own deadline.
        T1->setInterval(std::chrono::milliseconds(1));
        T1->setEnabled(true);
        m_sounding = true;
        emit started(m_slot, source);
    }
    announceNext();
}

void RepeatLoop::playNow()
{
    // The timer is armed first so that this play and every repetition sit on
    // one grid of its deadlines: the first gap is as long as the others.
    T1->setInterval(repeatInterval());
    T1->setEnabled(true);
    MMC1->command(QStringLiteral("prev"));
    if (T1->isArmed())
        MMC1->setCue(T1->nextDeadline() - toNs(T1->interval()));
    MMC1->command(QStringLiteral("play"));
    m_sounding = true;
    emit started(m_slot, Source::Hand);
}

void RepeatLoop::repeat()
{
    // Each repetition belongs to its tick's deadline, not to the moment the
    // tick is handled, nor to the previous start plus an interval.
    const qint64 due = T1->tickDeadline();
    T1->setInterval(repeatInterval());
    MMC1->command(QStringLiteral("prev"));
    MMC1->setCue(due);
    MMC1->command(QStringLiteral("play"));
    announceNext();
}

void RepeatLoop::announceNext()
{
    // The next repetition is known a whole interval ahead: the player queues
    // it now, so a busy window thread cannot make it late.
    if (T1->isArmed())
        MMC1->expectPlayAt(T1->nextDeadline());
}

void RepeatLoop::endRepeats(StopReason reason)
{
    T1->setEnabled(false);
    const bool wasSounding = m_sounding;
    m_sounding = false;
    switch (reason) {
    case StopReason::Switch:
    case StopReason::PhaseEnd:
    case StopReason::LessonEnd:
        MMC1->withdrawExpected();
        break;
    case StopReason::User:
    case StopReason::MenuCommand:
    case StopReason::Quit:
    case StopReason::QuietHours:
    case StopReason::DailyLimit:
        break;
    }
    if (wasSounding)
        emit stopped(m_slot, reason);
}

void RepeatLoop::stop(StopReason reason)
{
    endRepeats(reason);
    // The end of a phase or a lesson lets the repetition that sounds finish.
    if (reason != StopReason::Switch && reason != StopReason::PhaseEnd &&
        reason != StopReason::LessonEnd)
        MMC1->command(QStringLiteral("stop"));
}

void RepeatLoop::release(StopReason reason)
{
    endRepeats(reason);
    MMC1->command(QStringLiteral("close"));
}
