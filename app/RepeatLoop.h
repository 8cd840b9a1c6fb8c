// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <chrono>
#include <memory>

class SettingsStore;
class TimeSource;
class Timer;
class WaveAudio;
class WaveDevice;

// The phrase that repeats: played from the start every phrase length plus
// pause, on the main player. It owns that player (MMC1), the slot open on it,
// the repeat timer T1 and the pause; manual and programmed play both go
// through it, and nothing else commands the player or switches T1. Every
// start and every end of a phrase is announced with who asked and why.
class RepeatLoop : public QObject {
    Q_OBJECT
public:
    // Who started a phrase.
    enum class Source { Hand, Programme, Lesson };
    Q_ENUM(Source)
    // Why a phrase stopped.
    enum class StopReason {
        User,        // the stop button, the programme's stop, its window closed
        Switch,      // another phrase takes its place
        MenuCommand, // a main menu command takes the player over
        PhaseEnd,    // a programmed play phase is over
        Quit,        // the program ends
        LessonEnd,   // a lesson's time is over
        QuietHours,  // the quiet hours began
        DailyLimit,  // the day's minutes of sound are used up
    };
    Q_ENUM(StopReason)

    RepeatLoop(WaveAudio& audio, TimeSource& time, SettingsStore& settings,
               QObject* parent = nullptr);
    ~RepeatLoop() override;

    // Milliseconds, 0 to 10000. Takes effect from the gap after the one running.
    void setPause(int pauseMs);
    int pause() const { return m_pause; }

    // Opens the file of `slot` on the player and repeats it; a phrase that
    // repeats is switched off first (Switch). By hand (the operation playit)
    // it sounds at once and the repeat timer is armed on the same grid; a
    // programmed phase sounds from the timer's first tick, at once.
    void play(int slot, Source source);
    // No more repeats. After Switch, PhaseEnd or LessonEnd a repetition that is sounding
    // plays to its end; otherwise the player is stopped but stays open.
    void stop(StopReason reason);
    // No more repeats, the player closed and the slot's file free.
    void release(StopReason reason);

    // The slot open on the player, or opened last (curSlot); 1 before any.
    int slot() const { return m_slot; }
    // Its length in milliseconds (playLen); 0 when it could not be opened.
    qint64 phraseLength() const { return m_length; }
    Timer& repeatTimer() { return *T1; }
    // Every phrase at the gain its measurement in `data`, the loudness target
    // and its volume give (PhraseLoudness); without, each plays as it is. A
    // change of any of them reaches the phrase repeating from its next
    // repetition, not only from the next click: a programme's play phase may
    // repeat it for hours.
    void playEvenly(SettingsStore& data);
    bool isRepeating() const;

signals:
    void started(int slot, RepeatLoop::Source source);
    // Only for a phrase that had started; the player's own steps (stop,
    // close) are taken whether or not one had.
    void stopped(int slot, RepeatLoop::StopReason reason);
    void pauseChanged(int pauseMs);

private:
    void open(int slot);
    void playNow();
    void repeat();
    void announceNext();
    void endRepeats(StopReason reason);
    void updateGain();
    void updateGainOn(const QString& section, const QString& key);
    std::chrono::milliseconds repeatInterval() const;

    std::unique_ptr<WaveDevice> MMC1;
    Timer* T1 = nullptr;
    SettingsStore& m_settings;
    SettingsStore* m_data = nullptr;
    int m_slot = 1;
    qint64 m_length = 0;
    bool m_sounding = false;
    int m_pause = 1000;
};
