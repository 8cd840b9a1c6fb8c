// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartPlacement.h"

#include <algorithm>

qint64 StartPlacement::place(MixSchedule& schedule, StreamClock& clock, const StartRequest& request,
                             qint64 nowNs, qint64 earliestFrame)
{
    qint64 at = earliestFrame;
    auto late = MixSchedule::Late::Shift;
    if (request.deadlineNs) {
        const qint64 onGrid = clock.place(*request.deadlineNs);
        if (!schedule.isBusy(request.voice, earliestFrame))
            m_leads[request.voice] = std::clamp(earliestFrame - onGrid, qint64(0), LeadFrames);
        at = onGrid + leadOf(request.voice);
        late = MixSchedule::Late::KeepGrid;
    } else if (nowNs - request.askedNs > FreshRequestNs) {
        // Long overdue: only its remainder.
        at = clock.place(request.askedNs) + LeadFrames;
        late = MixSchedule::Late::KeepGrid;
    }
    return schedule.start(request.voice, request.clip, request.fromPos, at, request.loop,
                          earliestFrame, late);
}

qint64 StartPlacement::leadOf(int voice) const
{
    const auto it = m_leads.find(voice);
    return it == m_leads.end() ? LeadFrames : it->second;
}
