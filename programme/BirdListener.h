// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JournalEntry.h"

#include <QList>
#include <QObject>
#include <QTimeZone>
#include <memory>

class ClipStore;
class ListeningAudio;
class ListeningInput;
class TimeSource;

// Hears the bird while it is told to listen: the microphone's blocks go to
// a thread of its own, which finds the attempts, says which phrase each is
// like, and writes its clip into the clip store; heard() then tells the
// window's thread. Closing the microphone drops an attempt still under way,
// so nothing of a phrase Parlavo begins to play, nor of the owner's voice in
// the recorder, is kept.
class BirdListener : public QObject {
    Q_OBJECT
public:
    struct Phrase {
        QString name;
        QString path;
        bool operator==(const Phrase&) const = default;
    };
    // Phrases longer than this cannot be like an attempt, which lasts at
    // most 10 s; only their start is read.
    static constexpr int LongestPhraseMs = 25000;
    // The microphone's sound is dropped, oldest first, beyond this much
    // waiting for the thread (a machine far too busy).
    static constexpr int LongestBacklogMs = 60000;

    BirdListener(ListeningAudio& audio, ClipStore& clips, const TimeSource& time,
                 QObject* parent = nullptr);
    ~BirdListener() override;

    // Read again at the next opening when they changed.
    void setPhrases(const QList<Phrase>& phrases);

    void setListening(bool on);
    bool isListening() const { return m_input != nullptr; }

    // Waits until everything heard so far is worked through (tests).
    void settle();

signals:
    // Its clip is written (clip empty when it could not be).
    void heard(const Journal::HeardAttempt& attempt);

private:
    class Worker;
    void deliver(Journal::HeardAttempt attempt);

    ListeningAudio& m_audio;
    std::unique_ptr<ListeningInput> m_input;
    std::unique_ptr<Worker> m_worker;
    QList<Phrase> m_phrases;
    const TimeSource& m_time;
};
