// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Clip.h"

#include <QtGlobal>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Which sound every voice plays on which frame of the output stream. It holds
// no clock and no stream: the mixer tells it which frames are still open to
// change, and any stretch of the stream can be rendered again from it after
// a user action replaced what was queued.
class MixSchedule {
public:
    static constexpr qint64 Never = std::numeric_limits<qint64>::max();

    // With nothing sounding, nothing due and no player opened or closed for
    // `idleAfterFrames`, the output may rest. An open player alone does not
    // keep it: a programme's silence lasts for hours.
    explicit MixSchedule(qint64 idleAfterFrames) : m_idleAfter(idleAfterFrames) {}

    int addVoice();
    void removeVoice(int voice);
    void setInUse(int voice, bool inUse, qint64 frame);
    // Multiplies the samples of the voice's starts from now on, and of those
    // placed at or after `from` (queued ahead, not begun); a sound begun
    // keeps the gain it was started with. Returns the first frame that
    // changed (Never: none).
    qint64 setGain(int voice, float gain, qint64 from = Never);

    enum class Late { KeepGrid, Shift };
    // Plays `clip` from its frame `fromPos` at stream frame `at`. Frames
    // before `earliest` are already fixed: a start due before it either
    // begins that much further into the clip, so that it ends where it would
    // have (KeepGrid), or begins at `earliest` (Shift). A Shift start sounds
    // whole also when its frames are fixed before it is written (see
    // keepWhole()). The voice's sound before the start ends there, and its
    // starts from there on are replaced. Returns the first frame that changed.
    qint64 start(int voice, std::shared_ptr<const Clip> clip, qint64 fromPos, qint64 at, bool loop,
                 qint64 earliest, Late late);
    // A voice whose starts moved later, from its frame `from` on, by `by`.
    struct Moved {
        int voice = 0;
        qint64 from = 0;
        qint64 by = 0;
    };
    // Frames before `earliest` are now fixed: every Shift start not yet
    // written that begins before it moves to it, whole, and the voice's later
    // starts move with it, so that they keep their distance from it; the
    // voice's sound before it plays on until it begins.
    std::vector<Moved> keepWhole(qint64 earliest);
    // Frames [first, end) were written to the stream as they are now.
    void written(qint64 first, qint64 end);
    // Silences the voice from `from` on and drops its later starts; returns
    // the clip position it had reached there (0 when it was silent).
    qint64 stop(int voice, qint64 from);
    // Drops the voice's starts at or after `from`; a sound begun goes on.
    void withdraw(int voice, qint64 from);
    // The clip position the voice reaches at `frame`, if it sounds then.
    std::optional<qint64> positionAt(int voice, qint64 frame) const;
    bool anyInUse() const;
    // Sounding at `frame` or due later.
    bool isBusy(int voice, qint64 frame) const;

    // Adds frames [first, first + frames) into `out` (interleaved stereo) and
    // returns how many of them are ready: a clip still being decoded stops
    // the count where its decoded frames end.
    qint64 render(float* out, qint64 first, qint64 frames) const;
    // Nothing sounding, due or opened for the idle time before `frame`.
    bool isIdle(qint64 frame) const;
    // Drops what ended before `frame`.
    void forget(qint64 frame);
    // Drops every sound, for a new stream whose frames count from 0.
    void clear();

    // The start frames the voice holds, for tests.
    std::vector<qint64> starts(int voice) const;

private:
    struct Segment {
        std::shared_ptr<const Clip> clip;
        qint64 at = 0;
        qint64 fromPos = 0;
        bool loop = false;
        qint64 end = Never; // cut here by a stop or a later start
        float gain = 1.0f;
        // Sounds whole wherever its first frame is written (Shift), which
        // has not happened yet.
        bool unwrittenWhole = false;
        // The frame after its last sound; Never while unknown.
        qint64 soundEnd() const;
    };
    struct Voice {
        bool inUse = false;
        float gain = 1.0f;
        std::vector<Segment> segments; // by start frame
    };
    void cutFrom(Voice& voice, qint64 from);

    qint64 m_idleAfter;
    qint64 m_lastUseChange = 0;
    std::map<int, Voice> m_voices;
    int m_nextVoice = 1;
};
