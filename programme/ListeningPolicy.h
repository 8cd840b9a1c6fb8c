// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>

class RepeatLoop;
class SettingsStore;
class TimeSource;
class Timer;

// When the microphone may be open to listen to the bird: only when the
// owner asked for it, and only while Parlavo is silent: in a programme's
// silence, for a while after a lesson, or in "listen now" until it is
// stopped. Never while a phrase sounds (its own sound would be heard), nor
// while the recorder is open.
class ListeningPolicy : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        std::function<bool()> programmeSilent; // a programme is in a silence phase
        std::function<bool()> recorderOpen;
    };
    enum class Why {
        Off,
        Sounding,
        RecorderOpen,
        NotNow,
        ProgrammeSilence,
        AfterLesson,
        ListenNow
    };
    Q_ENUM(Why)
    // After the last repetition was asked to stop it may still sound this
    // long past its length.
    static constexpr int TailMs = 500;

    ListeningPolicy(SettingsStore& settings, TimeSource& time, RepeatLoop& loop, Inputs inputs,
                    QObject* parent = nullptr);

    // "Listen to my bird": listen in the silence until it is switched off.
    void setListenNow(bool on);
    bool listenNow() const { return m_listenNow; }
    // A lesson's sound has ended: listen for the minutes the owner set.
    void lessonEnded();
    // Parlavo plays something besides the phrases (a heard clip played back)
    // for this long: not heard as the bird.
    void otherSoundPlayed(qint64 lengthMs);
    // Looks again: something it depends on changed.
    void check();

    bool microphoneOpen() const { return m_open; }
    Why why() const { return m_why; }

signals:
    void microphoneChanged(bool open);

private:
    Why decide(const QDateTime& now) const;
    void armFor(const QDateTime& now);

    SettingsStore& m_settings;
    TimeSource& m_time;
    RepeatLoop& m_loop;
    Inputs m_inputs;
    Timer* m_wake = nullptr;
    bool m_listenNow = false;
    bool m_open = false;
    Why m_why = Why::Off;
    QDateTime m_afterLessonUntil;
    QDateTime m_silentFrom; // when the last sound has died away
};
