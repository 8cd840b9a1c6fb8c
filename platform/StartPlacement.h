// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Clip.h"
#include "MixSchedule.h"
#include "StreamClock.h"

#include <QtGlobal>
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

// Where a sound asked for goes on the output stream. One with a deadline sounds
// on the deadline's frame, a little behind it, and starts further into the
// clip when that frame has gone, so that every repeat of a grid ends on it;
// one without sounds whole, as soon as the stream can still change.
class StartPlacement {
public:
    // How far behind its deadline a start sounds: room for the first sound
    // of a click to be placed on its grid.
    static constexpr qint64 LeadFrames = Clip::Rate * 20 / 1000;
    // A sound asked for without a deadline this long ago (while a server was
    // away) sounds only what is left of it by now.
    static constexpr qint64 FreshRequestNs = 1'000'000'000;

    // Places `request` on `schedule`; frames before `earliestFrame` are fixed.
    // Returns the first frame that changed.
    static qint64 place(MixSchedule& schedule, StreamClock& clock, const StartRequest& request,
                        qint64 nowNs, qint64 earliestFrame);
};
