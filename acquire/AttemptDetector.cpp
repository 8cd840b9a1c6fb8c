// SPDX-License-Identifier: GPL-3.0-or-later
#include "AttemptDetector.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>

namespace {

// At 16 kHz a 512-sample window spans 32 ms and splits the spectrum into bins 31.25 Hz wide.
constexpr int WindowSamples = 512;
// With the window and rate above, the first bin counted is ceil(250 * 512 / 16000) = 8.
constexpr double LowestHz = 250.0;  // below: mains hum and fan rumble
constexpr size_t FloorFrames = 300; // 3 s of levels
// No sound may begin until 30 floor levels (300 ms) have been gathered, so the floor is never
// judged from a handful of frames.
constexpr size_t FloorReadyFrames = 30;
// updateFloor takes the level at this fraction of the sorted history; with 300 levels that is
// index floor(0.2 * 299) = 59.
constexpr double FloorPercentile = 0.2;
constexpr double PitchConfidence = 0.6;
// A sound that holds no pitch and keeps one level for a second (a fan
// switched on, the room as a microphone first hears it) is the room.
constexpr size_t SteadyFrames = 100;
// The gap allowed between the 10th and 90th of the last 100 levels, sorted, for steadyToTheEnd to
// call them one level.
constexpr double SteadySpreadDb = 6.0;
// Enough to cut an attempt and still keep its lead and the quiet after it.
constexpr int64_t RingSamples =
    AttemptDetector::LongestSamples + AttemptDetector::LeadSamples + AttemptDetector::Rate;

} // namespace

// The aubio objects are made in member order as the detector is built and freed in the reverse
// order.
struct AttemptDetector::Aubio {
    aubio_pvoc_t* pvoc = new_aubio_pvoc(WindowSamples, HopSamples);
    aubio_pitch_t* pitch = new_aubio_pitch("yinfast", WindowSamples, HopSamples, Rate);
    fvec_t* in = new_fvec(HopSamples);
    cvec_t* spectrum = new_cvec(WindowSamples);
    fvec_t* pitchOut = new_fvec(1);
    // Lowers aubio's silence threshold to -120 dB, so that only near-digital silence counts as
    // silent.
    Aubio() { aubio_pitch_set_silence(pitch, -120); }
    ~Aubio()
    {
        del_fvec(pitchOut);
        del_cvec(spectrum);
        del_fvec(in);
        del_aubio_pitch(pitch);
        del_aubio_pvoc(pvoc);
    }
};

// The floor history holds 300 entries from the start, but only the first m_floorNext of them count
// until it has wrapped once.
AttemptDetector::AttemptDetector()
    : m_aubio(std::make_unique<Aubio>()), m_ring(RingSamples, 0.0f), m_floorHistory(FloorFrames)
{
    // Both buffers are reserved here, so feeding and floor updates do not grow them later.
    m_hop.reserve(HopSamples);
    m_floorScratch.reserve(FloorFrames);
}

AttemptDetector::~AttemptDetector() = default;

// A block may end partway through a hop: the leftover samples wait in m_hop for the next call.
void AttemptDetector::feed(const float* samples, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // A NaN or infinite sample becomes silence, so the energy and its log stay finite.
        const float s = std::isfinite(samples[i]) ? samples[i] : 0.0f;
        // m_ring holds the newest RingSamples samples, each at its stream position modulo
        // RingSamples.
        m_ring[static_cast<size_t>(m_fed % RingSamples)] = s;
        ++m_fed;
        m_hop.push_back(s);
        if (m_hop.size() == HopSamples) {
            frame();
            m_hop.clear();
        }
    }
}

std::vector<HeardAttempt> AttemptDetector::takeAttempts()
{
    std::vector<HeardAttempt> out;
    // The swap hands over the finished attempts and leaves m_done empty.
    out.swap(m_done);
    return out;
}

void AttemptDetector::frame()
{
    std::copy(m_hop.begin(), m_hop.end(), m_aubio->in->data);
    aubio_pvoc_do(m_aubio->pvoc, m_aubio->in, m_aubio->spectrum);
    aubio_pitch_do(m_aubio->pitch, m_aubio->in, m_aubio->pitchOut);
    const bool pitched = aubio_pitch_get_confidence(m_aubio->pitch) >= PitchConfidence;

    const auto firstBin = static_cast<uint_t>(std::ceil(LowestHz * WindowSamples / Rate));
    double energy = 0.0;
    for (uint_t b = firstBin; b < m_aubio->spectrum->length; ++b) {
        const double m = m_aubio->spectrum->norm[b];
        energy += m * m;
    }
    // The 1e-12 keeps log10 defined on a silent frame, which reads -120 dB.
    const double levelDb = 10.0 * std::log10(energy + 1e-12);

    ++m_frames;
    // Here frameEnd always equals m_fed; for example, the third hop ends at sample 480.
    const int64_t frameEnd = m_frames * HopSamples;
    // The window that first holds a sound begins at or before the sound.
    const int64_t windowStart = std::max<int64_t>(0, frameEnd - WindowSamples);
    const bool ready = m_floorFull || m_floorNext >= FloorReadyFrames;

    if (!m_inEvent) {
        // With the floor at -40 dB, a frame must exceed -31 dB to begin a sound.
        if (ready && levelDb > m_floorDb + OnDb) {
            m_inEvent = true;
            m_eventStart = windowStart;
            m_lastLoudEnd = frameEnd;
            m_loudFrames = 1;
            m_pitchedRun = pitched ? 1 : 0;
            m_pitchedFrames = m_pitchedRun;
            m_quietRun = 0;
            m_eventLevels.assign(1, static_cast<float>(levelDb));
        } else {
            // While no sound runs, every frame feeds the floor.
            updateFloor(levelDb);
        }
        return;
    }
    m_eventLevels.push_back(static_cast<float>(levelDb));

    // The 6 dB needed to stay is below the 9 dB needed to begin, so a sound hovering near the
    // onset level is not split.
    if (levelDb > m_floorDb + StayDb) {
        m_lastLoudEnd = frameEnd;
        ++m_loudFrames;
        // A loud frame without pitch breaks the run; a quiet frame leaves the run as it is.
        m_pitchedRun = pitched ? m_pitchedRun + 1 : 0;
        m_pitchedFrames = std::max(m_pitchedFrames, m_pitchedRun);
        m_quietRun = 0;
    } else {
        ++m_quietRun;
        updateFloor(levelDb);
    }
    // Before a 5-frame pitched run appears, a steady second drops the sound unreported, and the
    // floor restarts from those last 100 levels, so it lands at their 20th percentile (index 19).
    if (m_pitchedFrames < PitchedFrames && steadyToTheEnd()) {
        m_inEvent = false;
        m_floorNext = 0;
        m_floorFull = false;
        for (size_t i = m_eventLevels.size() - SteadyFrames; i < m_eventLevels.size(); ++i)
            updateFloor(m_eventLevels[i]);
        return;
    }
    // Ending on quiet takes 30 quiet frames in a row; otherwise a sound reaching 160000 samples is
    // cut.
    if (m_quietRun >= QuietFrames)
        finishEvent(false);
    else if (frameEnd - m_eventStart >= LongestSamples)
        finishEvent(true);
}

bool AttemptDetector::steadyToTheEnd()
{
    if (m_eventLevels.size() < SteadyFrames)
        return false;
    // This copies only the last 100 levels, so the recorded levels keep their order.
    m_floorScratch.assign(m_eventLevels.end() - static_cast<long>(SteadyFrames),
                          m_eventLevels.end());
    // These are indices 10 and 90 of the 100 levels, once each is put in its sorted place.
    const auto low = m_floorScratch.begin() + static_cast<long>(SteadyFrames / 10);
    const auto high = m_floorScratch.begin() + static_cast<long>(SteadyFrames * 9 / 10);
    std::nth_element(m_floorScratch.begin(), low, m_floorScratch.end());
    const float lowDb = *low;
    std::nth_element(m_floorScratch.begin(), high, m_floorScratch.end());
    return *high - lowDb <= SteadySpreadDb;
}

void AttemptDetector::updateFloor(double levelDb)
{
    m_floorHistory[m_floorNext] = static_cast<float>(levelDb);
    if (++m_floorNext == m_floorHistory.size()) {
        m_floorNext = 0;
        m_floorFull = true;
    }
    const size_t n = m_floorFull ? m_floorHistory.size() : m_floorNext;
    m_floorScratch.assign(m_floorHistory.begin(), m_floorHistory.begin() + static_cast<long>(n));
    // With 30 levels gathered, this picks index floor(0.2 * 29) = 5.
    const auto nth = m_floorScratch.begin() + static_cast<long>(FloorPercentile * (n - 1));
    std::nth_element(m_floorScratch.begin(), nth, m_floorScratch.end());
    m_floorDb = *nth;
}

void AttemptDetector::finishEvent(bool cut)
{
    m_inEvent = false;
    // An uncut sound ends at its last loud frame, so the trailing 300 ms of quiet is left out.
    const int64_t end = cut ? m_eventStart + LongestSamples : m_lastLoudEnd;
    const bool longEnough =
        end - m_eventStart >= ShortestFrames * HopSamples && m_loudFrames >= ShortestFrames;
    if (longEnough && m_pitchedFrames >= PitchedFrames) {
        HeardAttempt a;
        a.startSample = m_eventStart;
        a.endSample = std::min(end, m_fed);
        // The kept stretch starts 4000 samples before the onset, but never before sample 0 or
        // before the oldest sample still held in the ring.
        a.firstKeptSample = std::max<int64_t>({0, m_eventStart - LeadSamples, m_fed - RingSamples});
        a.cut = cut;
        a.samples = kept(a.firstKeptSample, a.endSample);
        m_done.push_back(std::move(a));
    }
    if (cut) {
        // Whatever is still sounding after 10 s is the room now, not the bird.
        m_floorNext = 0;
        m_floorFull = false;
        // With the history emptied, the next 30 frames all feed the floor before a new sound can
        // begin, so the sound still playing becomes the floor.
        m_floorDb = -200.0;
    }
}

// Reads the ring modulo its size; the caller keeps from at or after m_fed - RingSamples, so every
// sample read is still held.
std::vector<float> AttemptDetector::kept(int64_t from, int64_t to) const
{
    std::vector<float> out;
    out.reserve(static_cast<size_t>(std::max<int64_t>(0, to - from)));
    for (int64_t i = from; i < to; ++i)
        out.push_back(m_ring[static_cast<size_t>(i % RingSamples)]);
    return out;
}
