// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Clip.h"
#include "MixSchedule.h"
#include "PulseConnection.h"
#include "StartPlacement.h"
#include "StreamClock.h"

#include <QtGlobal>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

struct pa_stream;
struct pa_threaded_mainloop;

// One output stream on the program's sound-server connection, where every
// player is a voice; it lives on the connection's thread.
//
// The stream is filled well ahead (a second and a half), so a busy machine
// cannot starve it; a user's action rewrites what is queued from the first
// frame the server can still change, so it is heard at once and nothing that
// was queued before it sounds. Repeats are placed from the deadlines of the
// timers that call them, on the stream's grid (StreamClock) with a lead of
// each voice's own (StartPlacement).
//
// The stream is opened when a player opens or a sound is asked for, and
// closed again when nothing has sounded for a while, so that an idle program
// costs nothing and lets the server's output sleep. A sound asked for while
// the stream opens waits for it. The stream is made again on the server that
// takes the place of one that went away, and follows the default output.
class AudioMixer : private PulseConnection::Client {
public:
    static constexpr int Rate = Clip::Rate;

    // The stream is closed after `restAfter` with nothing sounding or due.
    AudioMixer(PulseConnection& connection, std::chrono::milliseconds restAfter);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    int addVoice();
    void removeVoice(int voice);
    // A voice in use (a player with a file open) is likely to sound soon: its
    // stream is opened now.
    void setInUse(int voice, bool inUse);

    // Plays `clip` from its frame `fromPos`. With a deadline (on
    // MonotonicClock), on the frame that belongs to it, starting further
    // into the clip when that frame has gone; without, as soon as possible.
    void start(int voice, std::shared_ptr<const Clip> clip, qint64 fromPos,
               std::optional<qint64> deadlineNs, bool loop);
    // Silences the voice now; returns the clip position it had reached.
    qint64 stop(int voice);
    // Drops the voice's starts that have not begun; a sound begun goes on.
    void withdraw(int voice);
    // A factor on the samples of the voice's next starts, those already
    // queued ahead included; a sound begun keeps its own.
    void setGain(int voice, float gain);
    // The clip position the voice is at now, if it sounds.
    std::optional<qint64> position(int voice) const;
    bool isBusy(int voice) const;

    // A clip being decoded has more frames.
    void clipGrew();

    // True while a stream is open on a sound server.
    bool hasOutput() const;
    // Counts streams made so far; changes when a new one replaces the old.
    int streamGeneration() const;

private:
    using Lock = PulseConnection::Lock;
    void connectionReady() override;
    void connectionLost() override;
    void defaultDevicesChanged() override;
    static void onStreamState(pa_stream* s, void* self);
    static void onWrite(pa_stream* s, size_t bytes, void* self);
    static void onTiming(pa_stream* s, void* self);

    // A start asked for while there is no stream to place it on.
    using PendingStart = StartRequest;

    bool wantsStream() const;
    void openStreamIfWanted();
    void openStream();
    void dropStream();
    // Returns the first frame that changed.
    qint64 place(const PendingStart& start);
    void placePending();
    void dropPending(int voice);
    qint64 audibleFrame() const;
    qint64 earliestFrame() const;
    // The first frame a start placed now sounds whole from.
    std::optional<qint64> firstWholeFrame() const;
    void writeAhead();
    void keepStartsWhole(qint64 earliest);
    void runOnThroughGaps();
    void rewriteFrom(qint64 frame);
    void markDirty(qint64 frame);

    PulseConnection& m_connection;
    pa_threaded_mainloop* m_loop;
    qint64 m_restAfterFrames;
    // Everything below is guarded by the connection's lock.
    pa_stream* m_stream = nullptr;
    bool m_ready = false;
    bool m_closing = false;
    int m_generation = 0;
    qint64 m_written = 0;
    // The stream waits for its first frames; once they are written it runs
    // on through any gap instead.
    bool m_waitsForFirstFrames = true;
    qint64 m_dirtyFrom = MixSchedule::Never;
    bool m_flushPending = false;
    MixSchedule m_schedule;
    std::vector<PendingStart> m_pending;
    StreamClock m_clock;
    StartPlacement m_placement;
    std::vector<float> m_mix;
};
