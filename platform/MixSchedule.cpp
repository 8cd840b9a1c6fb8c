// SPDX-License-Identifier: GPL-3.0-or-later
#include "MixSchedule.h"

#include <algorithm>

// A complete, non-looping clip stops sounding where it runs out or where it was cut, whichever
// comes first. For example, at 1000, fromPos 200 and 500 frames give 1300. A looping clip, or one
// still being decoded, has no end short of its cut, which may be Never. A fromPos past the clip's
// end gives `at`.
qint64 MixSchedule::Segment::soundEnd() const
{
    if (loop || !clip->isComplete())
        return end;
    return std::min(end, at + std::max<qint64>(0, clip->frames() - fromPos));
}

int MixSchedule::addVoice()
{
    // Ids start at 1 and only grow, so a removed voice's id is never handed out again.
    const int id = m_nextVoice++;
    m_voices.emplace(id, Voice{});
    return id;
}

void MixSchedule::removeVoice(int voice)
{
    m_voices.erase(voice);
}

void MixSchedule::setInUse(int voice, bool inUse, qint64 frame)
{
    const auto it = m_voices.find(voice);
    if (it == m_voices.end())
        return;
    it->second.inUse = inUse;
    // Only moves forward: an older frame leaves the latest change in place for isIdle().
    m_lastUseChange = std::max(m_lastUseChange, frame);
}

qint64 MixSchedule::setGain(int voice, float gain, qint64 from)
{
    const auto it = m_voices.find(voice);
    if (it == m_voices.end())
        return Never;
    it->second.gain = gain;
    qint64 changed = Never;
    // Only starts at or after `from` take the new gain. With the default Never none do, and only
    // later starts get it through the voice's gain.
    for (Segment& s : it->second.segments) {
        if (s.at >= from && s.gain != gain) {
            s.gain = gain;
            changed = std::min(changed, s.at);
        }
    }
    return changed;
}

void MixSchedule::cutFrom(Voice& voice, qint64 from)
{
    auto& segs = voice.segments;
    // Starts at or after `from` go, and every earlier sound ends at `from` at the latest; min
    // keeps a cut that is already earlier.
    segs.erase(
        std::remove_if(segs.begin(), segs.end(), [from](const Segment& s) { return s.at >= from; }),
        segs.end());
    for (Segment& s : segs)
        s.end = std::min(s.end, from);
}

qint64 MixSchedule::start(int voice, std::shared_ptr<const Clip> clip, qint64 fromPos, qint64 at,
                          bool loop, qint64 earliest, Late late)
{
    const auto it = m_voices.find(voice);
    if (it == m_voices.end())
        return Never;
    // For example, at 100 and earliest 150: KeepGrid begins 50 frames further into the clip at
    // 150, while Shift begins at 150 from fromPos and is marked to be kept whole.
    if (at < earliest) {
        if (late == Late::KeepGrid)
            fromPos += earliest - at;
        at = earliest;
    }
    cutFrom(it->second, at);
    it->second.segments.push_back(
        Segment{std::move(clip), at, fromPos, loop, Never, it->second.gain, late == Late::Shift});
    return at;
}

std::vector<MixSchedule::Moved> MixSchedule::keepWhole(qint64 earliest)
{
    std::vector<Moved> moved;
    for (auto& [id, voice] : m_voices) {
        auto& segs = voice.segments;
        // Only the first late, unwritten Shift start of each voice is looked for; the voice's
        // later starts move with it by the same amount.
        const auto late = std::find_if(segs.begin(), segs.end(), [earliest](const Segment& s) {
            return s.unwrittenWhole && s.at < earliest;
        });
        if (late == segs.end())
            continue;
        const qint64 from = late->at;
        const qint64 by = earliest - from;
        for (auto s = segs.begin(); s != segs.end(); ++s) {
            // A sound cut by a start that moves is cut where it now begins;
            // a stop's cut stays where it was.
            const auto next = std::next(s);
            // A sound whose end equals the next start's frame was cut by that start, so it follows
            // the start. For example, a start at 100 with earliest 150 moves its predecessor's end
            // from 100 to 150. A stop's cut does not equal a start and stays.
            if (next != segs.end() && next->at >= from && s->end == next->at)
                s->end += by;
        }
        for (Segment& s : segs) {
            if (s.at >= from)
                s.at += by;
        }
        moved.push_back({id, from, by});
    }
    return moved;
}

void MixSchedule::written(qint64 first, qint64 end)
{
    for (auto& [id, voice] : m_voices) {
        for (Segment& s : voice.segments) {
            // Once a start's frames are in the stream, keepWhole() no longer moves it.
            if (s.at >= first && s.at < end)
                s.unwrittenWhole = false;
        }
    }
}

qint64 MixSchedule::stop(int voice, qint64 from)
{
    const auto it = m_voices.find(voice);
    if (it == m_voices.end())
        return 0;
    // Read before cutting: once cut at `from`, positionAt() would find the sound ended there and
    // give nothing.
    const qint64 reached = positionAt(voice, from).value_or(0);
    cutFrom(it->second, from);
    return reached;
}

void MixSchedule::withdraw(int voice, qint64 from)
{
    const auto it = m_voices.find(voice);
    if (it == m_voices.end())
        return;
    auto& segs = it->second.segments;
    const auto first =
        std::find_if(segs.begin(), segs.end(), [from](const Segment& s) { return s.at >= from; });
    if (first == segs.end())
        return;
    // The sound before the first dropped start was cut there by it; it now
    // plays to its own end again.
    const qint64 cut = first->at;
    segs.erase(first, segs.end());
    // Only an end equal to the dropped start is undone; an earlier cut by a stop stays.
    if (!segs.empty() && segs.back().end == cut)
        segs.back().end = Never;
}

std::optional<qint64> MixSchedule::positionAt(int voice, qint64 frame) const
{
    const auto it = m_voices.find(voice);
    if (it == m_voices.end())
        return std::nullopt;
    // Segments are kept by start frame, so the latest one at or before `frame` is the one
    // sounding; any earlier one was cut by it.
    for (auto s = it->second.segments.rbegin(); s != it->second.segments.rend(); ++s) {
        if (s->at > frame)
            continue;
        if (frame >= s->soundEnd())
            return std::nullopt;
        const qint64 pos = s->fromPos + (frame - s->at);
        const qint64 length = s->clip->frames();
        // Wraps only when the clip's length is known. For example, fromPos 10, at 100, frame 150
        // and 30 frames give 60 % 30 = 0.
        if (s->loop)
            return length > 0 && s->clip->isComplete() ? pos % length : pos;
        return pos;
    }
    return std::nullopt;
}

bool MixSchedule::isBusy(int voice, qint64 frame) const
{
    const auto it = m_voices.find(voice);
    if (it == m_voices.end())
        return false;
    return std::any_of(it->second.segments.begin(), it->second.segments.end(),
                       [frame](const Segment& s) { return s.soundEnd() > frame; });
}

qint64 MixSchedule::render(float* out, qint64 first, qint64 frames) const
{
    // Shrinks to the first frame where a clip still being decoded runs out; later segments stop
    // there too. Mixing adds into `out`, so the caller clears it first.
    qint64 ready = first + frames;
    for (const auto& [id, voice] : m_voices) {
        for (const Segment& s : voice.segments) {
            const qint64 from = std::max(first, s.at);
            const qint64 to = std::min({first + frames, s.end, ready});
            const Clip& clip = *s.clip;
            const bool complete = clip.isComplete();
            const qint64 length = clip.frames();
            for (qint64 f = from; f < to; ++f) {
                qint64 pos = s.fromPos + (f - s.at);
                if (s.loop && complete && length > 0)
                    pos %= length;
                // A complete clip that runs out ends its segment; only an incomplete one limits
                // what is ready.
                if (pos >= clip.frames()) {
                    if (!clip.isComplete()) {
                        ready = f; // more is on its way: render it when it is there
                    }
                    break;
                }
                float l, r;
                clip.frame(pos, l, r);
                out[(f - first) * 2] += l * s.gain;
                out[(f - first) * 2 + 1] += r * s.gain;
            }
        }
    }
    return std::max<qint64>(0, ready - first);
}

bool MixSchedule::anyInUse() const
{
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [](const auto& v) { return v.second.inUse; });
}

bool MixSchedule::isIdle(qint64 frame) const
{
    // Needs `m_idleAfter` frames since the last setInUse() and since every sound ended; a Never
    // end keeps it busy.
    if (frame - m_lastUseChange < m_idleAfter)
        return false;
    for (const auto& [id, voice] : m_voices) {
        for (const Segment& s : voice.segments) {
            const qint64 end = s.soundEnd();
            if (end == Never || frame - end < m_idleAfter)
                return false;
        }
    }
    return true;
}

void MixSchedule::forget(qint64 frame)
{
    for (auto& [id, voice] : m_voices) {
        auto& segs = voice.segments;
        // Segments ending Never stay.
        segs.erase(std::remove_if(segs.begin(), segs.end(),
                                  [frame](const Segment& s) { return s.soundEnd() <= frame; }),
                   segs.end());
    }
}

void MixSchedule::clear()
{
    // Voices keep their ids, gain and inUse; only their sounds go. The use clock restarts, as
    // frames count from 0 again.
    for (auto& [id, voice] : m_voices)
        voice.segments.clear();
    m_lastUseChange = 0;
}

std::vector<qint64> MixSchedule::starts(int voice) const
{
    std::vector<qint64> result;
    const auto it = m_voices.find(voice);
    if (it != m_voices.end()) {
        for (const Segment& s : it->second.segments)
            result.push_back(s.at);
    }
    return result;
}
