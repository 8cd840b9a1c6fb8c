// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartPlacement.h"

qint64 StartPlacement::place(MixSchedule& schedule, StreamClock& clock, const StartRequest& request,
                             qint64 nowNs, qint64 earliestFrame)
{
    qint64 at = earliestFrame;
    auto late = MixSchedule::Late::Shift;
    std::optional<qint64> deadlineNs = request.deadlineNs;
    if (!deadlineNs && nowNs - request.askedNs > FreshRequestNs)
        deadlineNs = request.askedNs; // long overdue: only its remainder
    if (deadlineNs) {
        at = clock.place(*deadlineNs) + LeadFrames;
        late = MixSchedule::Late::KeepGrid;
    }
    return schedule.start(request.voice, request.clip, request.fromPos, at, request.loop,
                          earliestFrame, late);
}
