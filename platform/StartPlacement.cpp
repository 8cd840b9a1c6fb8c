// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartPlacement.h"

#include <algorithm>

qint64 StartPlacement::place(MixSchedule& schedule, StreamClock& clock, const StartRequest& request,
                             qint64 nowNs, qint64 earliestFrame, std::optional<qint64> wholeFrame)
{
    const qint64 whole = std::max(earliestFrame, wholeFrame.value_or(earliestFrame));
    qint64 at = whole;
    qint64 gone = earliestFrame;
    auto late = MixSchedule::Late::Shift;
    if (request.deadlineNs) {
        const qint64 onGrid = clock.place(*request.deadlineNs);
        // The grid's frame for now, or for the deadline if that has gone.
        const qint64 due = clock.place(std::min(*request.deadlineNs, nowNs));
        // How far ahead of the grid's now the stream can first take a change.
        const qint64 delay = whole - clock.place(nowNs);
        const auto kept = m_leads.find(request.voice);
        bool fresh = kept == m_leads.end() || kept->second.generation != clock.generation();
        if (!fresh && !schedule.isBusy(request.voice, earliestFrame)) {
            const qint64 slack = due + kept->second.frames - whole;
            fresh = delay - kept->second.delay < -RelaxFrames || slack < -MaxLeadFrames;
        }
        if (fresh) {
            // Asked for and due long ago (a server was away): what is left
            // of it by now, close to its time. Else whole, however late.
            const bool overdue =
                nowNs - std::max(request.askedNs, *request.deadlineNs) > FreshRequestNs;
            const qint64 lead = std::max(whole + SafetyFrames - due, -MaxLeadFrames);
            m_leads[request.voice] = {overdue ? std::min(lead, MaxLeadFrames) : lead, delay,
                                      clock.generation()};
        }
        const Lead& lead = m_leads[request.voice];
        at = onGrid + lead.frames;
        // The stream's reports may saw by a whole server period (PipeWire's),
        // which would make one late start whole and the next cut: every
        // start of the lead counts its frames as gone with the delay the
        // stream had when the lead was taken.
        gone = std::max(earliestFrame, clock.place(nowNs) + lead.delay);
        // The first start of a lead sounds whole wherever it can; the later
        // ones keep to the grid it set.
        late = fresh && at >= gone ? MixSchedule::Late::Shift : MixSchedule::Late::KeepGrid;
    } else if (nowNs - request.askedNs > FreshRequestNs) {
        // Long overdue: only its remainder.
        at = clock.place(request.askedNs) + LeadFrames;
        late = MixSchedule::Late::KeepGrid;
    }
    return schedule.start(request.voice, request.clip, request.fromPos, at, request.loop, gone,
                          late);
}

void StartPlacement::forget(int voice)
{
    m_leads.erase(voice);
}

void StartPlacement::follow(int voice, qint64 frames)
{
    const auto it = m_leads.find(voice);
    if (it != m_leads.end())
        it->second.frames += frames;
}

qint64 StartPlacement::leadOf(int voice) const
{
    const auto it = m_leads.find(voice);
    return it == m_leads.end() ? LeadFrames : it->second.frames;
}
