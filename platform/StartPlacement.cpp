// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartPlacement.h"

#include <algorithm>
#include <cmath>

double StartPlacement::Grid::frameAt(qint64 ns) const
{
    return anchorFrame + static_cast<double>(ns - anchorNs) * Clip::Rate * (1 + ppm * 1e-6) / 1e9;
}

qint64 StartPlacement::place(MixSchedule& schedule, const StreamClock& clock,
                             const StartRequest& request, qint64 nowNs, qint64 earliestFrame)
{
    qint64 at = earliestFrame;
    auto late = MixSchedule::Late::Shift;
    if (request.deadlineNs) {
        const qint64 deadline = *request.deadlineNs;
        const qint64 heard = clock.frameAt(deadline);
        auto grid = m_grids.find(request.voice);
        if (grid != m_grids.end() && schedule.isBusy(request.voice, earliestFrame)) {
            Grid& g = grid->second;
            if (g.ppm != clock.ppm()) {
                g.anchorFrame = g.frameAt(g.latestNs);
                g.anchorNs = g.latestNs;
                g.ppm = clock.ppm();
            }
            if (std::abs(g.frameAt(deadline) - static_cast<double>(heard)) > JumpFrames)
                grid = m_grids.end();
        } else {
            grid = m_grids.end();
        }
        if (grid == m_grids.end()) {
            const qint64 lead = std::clamp(earliestFrame - heard, qint64(0), MaxLeadFrames);
            grid = m_grids
                       .insert_or_assign(request.voice, Grid{deadline, static_cast<double>(heard),
                                                             clock.ppm(), deadline, lead})
                       .first;
        }
        Grid& g = grid->second;
        g.latestNs = std::max(g.latestNs, deadline);
        at = std::llround(g.frameAt(deadline)) + g.lead;
        late = MixSchedule::Late::KeepGrid;
    } else if (nowNs - request.askedNs > FreshRequestNs) {
        // Long overdue: only its remainder.
        at = clock.frameAt(request.askedNs) + LeadFrames;
        late = MixSchedule::Late::KeepGrid;
    }
    return schedule.start(request.voice, request.clip, request.fromPos, at, request.loop,
                          earliestFrame, late);
}

qint64 StartPlacement::leadOf(int voice) const
{
    const auto it = m_grids.find(voice);
    return it == m_grids.end() ? LeadFrames : it->second.lead;
}
