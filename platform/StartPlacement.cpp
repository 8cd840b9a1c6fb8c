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
        // The grid's frame for now, or for the deadline if that has gone.
        const qint64 due = clock.place(std::min(*request.deadlineNs, nowNs));
        const auto kept = m_leads.find(request.voice);
        bool fresh = kept == m_leads.end() || kept->second.generation != clock.generation();
        if (!fresh && !schedule.isBusy(request.voice, earliestFrame)) {
            const qint64 slack = due + kept->second.frames - earliestFrame;
            fresh = slack > RelaxFrames || slack < -MaxLeadFrames;
        }
        if (fresh) {
            m_leads[request.voice] = {
                std::clamp(earliestFrame + SafetyFrames - due, -MaxLeadFrames, MaxLeadFrames),
                clock.generation()};
        }
        at = onGrid + m_leads[request.voice].frames;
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
    return it == m_leads.end() ? LeadFrames : it->second.frames;
}
