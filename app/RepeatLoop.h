// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <chrono>

class SettingsStore;
class TimeSource;
class Timer;
class WaveDevice;
struct SharedState;

// The phrase that repeats: played from the start every phrase length plus
// pause, on the main player. It owns the repeat timer T1 and the pause; manual
// and programmed play both drive it, and nothing else switches T1.
class RepeatLoop : public QObject {
    Q_OBJECT
public:
    RepeatLoop(WaveDevice& player, TimeSource& time, SettingsStore& settings, SharedState& state,
               QObject* parent = nullptr);

    // Milliseconds, 0 to 10000. Takes effect from the gap after the one running.
    void setPause(int pauseMs);
    int pause() const { return m_pause; }

    // Manual play: opens the file of the current slot, plays it at once and
    // arms the repeat timer.
    void playit();
    // Programmed play: opens the file of the current slot; the first
    // repetition sounds from the timer's first tick, at once.
    void startPhase();
    // No more repeats; a repetition that is sounding plays to its end.
    void halt();
    // A menu command takes over: no more repeats, the player stopped but open.
    void suspend();
    // The stop button: no more repeats, the player released.
    void stopAndRelease();

    Timer& repeatTimer() { return *T1; }
    bool isRepeating() const;

signals:
    // The phrase has just been started by playit (not by a repeat).
    void phraseStarted();
    void pauseChanged(int pauseMs);

private:
    void open();
    void repeat();
    void announceNext();
    std::chrono::milliseconds repeatInterval() const;

    WaveDevice& m_player;
    Timer* T1 = nullptr;
    SettingsStore& m_settings;
    SharedState& m_state;
    int m_pause = 1000;
};
