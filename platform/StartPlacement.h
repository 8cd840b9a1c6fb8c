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
// Every start with a deadline lies on the stream clock's one grid, a lead
// behind its deadline; each voice has a lead of its own. A voice's first
// start on a stream (a click, a programme's first repeat) takes the lead
// that makes it sound whole as soon as the stream can surely take it, however
// late that is (a stream that opened slowly); only one asked for long ago
// (while a server was away) is at most `MaxLeadFrames` behind and starts
// further into its clip. The voice keeps that lead for its later starts, so
// they sound exactly one interval after the other, also when the first was
// late. A first start that can no longer sound whole where it was placed
// when it is written (the mixer's thread was held up) moves whole to where
// it can, and the voice's lead follows it (follow()). A quiet voice takes a
// new lead when the stream now takes a change more than `RelaxFrames`
// sooner, against the grid, than when the lead was taken (a PipeWire
// stream's reports run ahead of the grid at its start, then settle), or when
// the kept lead would start it over `MaxLeadFrames` into its clip. A voice
// stopped begins anew.
class StartPlacement {
public:
    static constexpr qint64 MaxLeadFrames = Clip::Rate / 10;
    static constexpr qint64 RelaxFrames = Clip::Rate / 20;
    // Beyond the first frame the stream can still change: its report of
    // where it is may lag a little.
    static constexpr qint64 SafetyFrames = Clip::Rate / 100;
    // How far behind its time a sound overdue (see below) is placed.
    static constexpr qint64 LeadFrames = Clip::Rate * 20 / 1000;
    // A sound asked for without a deadline this long ago (while a server was
    // away) sounds only what is left of it by now.
    static constexpr qint64 FreshRequestNs = 1'000'000'000;

    // Places `request` on `schedule`; frames before `earliestFrame` are fixed,
    // and a start sounds whole only from `wholeFrame` on (a server that takes
    // whole periods and never gives them back has taken those between). A
    // voice's lead is taken from `wholeFrame`; a later start of its grid is
    // cut only where the stream is past the lead's delay or the frame is
    // fixed. Returns the first frame that changed.
    qint64 place(MixSchedule& schedule, StreamClock& clock, const StartRequest& request,
                 qint64 nowNs, qint64 earliestFrame, std::optional<qint64> wholeFrame = {});
    // The voice was silenced: its next start begins a grid of its own.
    void forget(int voice);
    // The voice's starts were moved `frames` later (MixSchedule::keepWhole()):
    // its later starts follow them.
    void follow(int voice, qint64 frames);
    // How far behind their deadlines the voice's starts sound, in frames.
    qint64 leadOf(int voice) const;

private:
    struct Lead {
        qint64 frames = 0;
        // The stream's delay (see place()) when the lead was taken.
        qint64 delay = 0;
        int generation = 0;
    };
    std::map<int, Lead> m_leads;
};
