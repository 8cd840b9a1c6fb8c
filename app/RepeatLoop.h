// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <chrono>

class SettingsStore;
class Timer;
class WaveDevice;
struct SharedState;

// The phrase that repeats: played from the start every phrase length plus
// pause, on the main player and the repeat timer. Manual and programmed play
// both drive it.
class RepeatLoop : public QObject {
    Q_OBJECT
public:
    RepeatLoop(WaveDevice& player, Timer& repeatTimer, SettingsStore& settings, SharedState& state,
               QObject* parent = nullptr);

    // Milliseconds, 0 to 10000. Takes effect from the gap after the one running.
    void setPause(int pauseMs);
    int pause() const { return m_pause; }

    // Opens the file of the current slot, plays it and arms the repeat timer.
    void playit();
    // The stop button: no more repeats, the player released.
    void stopAndRelease();
    // A menu command takes over: no more repeats, the player stopped but open.
    void suspend();

signals:
    // The phrase has just been started by playit (not by a repeat).
    void phraseStarted();

private:
    void repeat();
    std::chrono::milliseconds repeatInterval() const;

    WaveDevice& m_player;
    Timer& m_timer;
    SettingsStore& m_settings;
    SharedState& m_state;
    int m_pause = 1000;
};
