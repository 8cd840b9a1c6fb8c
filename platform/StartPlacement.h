// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Clip.h"
#include "MixSchedule.h"
#include "StreamClock.h"

#include <QtGlobal>
#include <map>
#include <memory>
#include <optional>

// A sound asked for: from frame `fromPos` of its clip, on a deadline
// (nanoseconds on the steady clock) or as soon as possible.
struct StartRequest {
    int voice = 0;
    std::shared_ptr<const Clip> clip;
    qint64 fromPos = 0;
    std::optional<qint64> deadlineNs;
    bool loop = false;
    qint64 askedNs = 0;
};

// Where a sound asked for goes on the output stream. One with a deadline
// sounds on the deadline's frame and starts further into the clip when that
// frame has gone, so that every repeat of a grid ends on it; one without
// sounds whole, as soon as the stream can still change.
//
// The first start of a voice's grid (a click, a programme's first repeat) is
// placed where the stream clock says its deadline sounds, and sounds whole
// as soon as the stream can take it, at most `MaxLeadFrames` behind. The
// voice's later starts, while it sounds or has starts due, are placed from
// that first one at the card's rate, with the same lead: exact to the sample
// however the server's reports wander, and the first gap as long as the
// others. A grid turns about its latest start when the card's rate is
// learnt better, and begins anew where the stream clock is when the two
// part by half a second (a stream that stood still).
class StartPlacement {
public:
    static constexpr qint64 MaxLeadFrames = Clip::Rate / 10;
    // How far behind its time a sound overdue (see below) is placed.
    static constexpr qint64 LeadFrames = Clip::Rate * 20 / 1000;
    // A sound asked for without a deadline this long ago (while a server was
    // away) sounds only what is left of it by now.
    static constexpr qint64 FreshRequestNs = 1'000'000'000;
    static constexpr qint64 JumpFrames = Clip::Rate / 2;

    // Places `request` on `schedule`; frames before `earliestFrame` are fixed.
    // Returns the first frame that changed.
    qint64 place(MixSchedule& schedule, const StreamClock& clock, const StartRequest& request,
                 qint64 nowNs, qint64 earliestFrame);
    // How far behind their deadlines the voice's starts sound, in frames.
    qint64 leadOf(int voice) const;

private:
    struct Grid {
        qint64 anchorNs = 0;
        double anchorFrame = 0;
        double ppm = 0;
        qint64 latestNs = 0;
        qint64 lead = 0;
        double frameAt(qint64 ns) const;
    };
    std::map<int, Grid> m_grids;
};
