// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class PlayList;
class RepeatLoop;
class SettingsStore;
class TimeSource;
class Timer;

// Runs a programme unattended: cycles + 1 play phases, each repeating the
// next play-list entry for `play` minutes, with `silence` minutes between
// two. Time is counted in one-minute ticks of PT (play) and ST (silence) on
// the timers' grid; TT hands over 100 ms after a silence. The sound comes from
// the repeat loop, exactly as in manual play.
class SoundGate;

class ScheduleRunner : public QObject {
    Q_OBJECT
public:
    struct Programme {
        int play = 1;    // minutes
        int silence = 1; // minutes
        int cycles = 0;
    };
    enum class State { Idle, Playing, Silence, Turning };

    ScheduleRunner(SettingsStore& settings, TimeSource& time, RepeatLoop& loop, PlayList& list,
                   QObject* parent = nullptr);

    // Pads the play list to cycles + 1 entries, stores the programme and
    // starts the first play phase. False, and nothing started, when the play
    // list is empty.
    bool start(const Programme& programme);
    // Ends a run (or after its end, a repetition still sounding): the sound
    // stops, the stored play list comes back with empty entries for missing
    // keys, `cycleCap` + 1 of them.
    void stop(int cycleCap);
    // The window goes: every timer off and the player released.
    void leave();
    // The quiet hours and the daily limit: while the gate is shut a play
    // phase stays silent and its minutes run on; it sounds again when the
    // gate opens within the phase.
    void setGate(SoundGate* gate);

    State state() const { return m_state; }
    int phase() const { return m_phase; } // 1 for the first play phase
    QString status() const { return m_status; }

    static QString playText(const QString& entry, const QString& time, int playMinutes);
    static QString silenceText(const QString& time, int silenceMinutes);

signals:
    void statusChanged(const QString& text);
    void phaseStarted(int phase);
    void silenceStarted(int phase);
    // The last minute of the last phase has passed; the play list is refilled.
    void finished();

private:
    int slotOfFirst() const;
    void beginPhase();
    void onPlayMinute();
    void onSilenceMinute();
    void onTurn();
    void startSilence();
    void end();
    void allOff();
    void setStatus(const QString& text);
    QString timeOfDay() const;
    bool gateShut() const;
    void onGate();

    SettingsStore& m_settings;
    TimeSource& m_time;
    RepeatLoop& m_loop;
    PlayList& m_list;
    Timer* PT = nullptr;
    Timer* ST = nullptr;
    Timer* TT = nullptr;

    Programme m_programme;
    State m_state = State::Idle;
    int m_phase = 0;
    int m_playLeft = 0;
    int m_silenceLeft = 0;
    int m_cyclesLeft = 0;
    QString m_status;
    QPointer<SoundGate> m_gate;
    int m_phaseSlot = 1;
    QString m_phaseText;
};
