// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One sound the bird made: where it starts and ends in the stream fed so far
// (in samples), and its samples from a quarter second before it to its end.
struct HeardAttempt {
    int64_t startSample = 0;
    int64_t endSample = 0;       // one past its last sample
    int64_t firstKeptSample = 0; // where `samples` begins: up to LeadSamples before the start
    bool cut = false;            // it went on past the longest attempt and was cut there
    std::vector<float> samples;
};

// Finds a bird's attempts in a mono 16 kHz stream fed in blocks of any size.
// A sound is an attempt when it stands clear of a noise floor that follows
// whatever steady noise the room has (a fan, traffic, a radio), lasts at least
// 80 ms, holds a pitch for 50 ms on end (clicks, cage rattles and wing flaps
// are short broadband bursts, and are not attempts; a fan's hum under a burst
// lends it a pitch for a frame here and there, never for long), and ends with
// 300 ms of quiet or is cut at 10 s. A sound that is still going at the cut
// becomes the new floor.
class AttemptDetector {
public:
    static constexpr int Rate = 16000;
    static constexpr int HopSamples = 160; // 10 ms
    static constexpr int64_t LeadSamples = Rate / 4;
    static constexpr int64_t LongestSamples = 10 * Rate;
    static constexpr int ShortestFrames = 8; // 80 ms
    static constexpr int QuietFrames = 30;   // 300 ms
    static constexpr int PitchedFrames = 5;  // 50 ms on end with a clear pitch
    static constexpr double OnDb = 9.0;      // above the floor, to begin
    static constexpr double StayDb = 6.0;    // above the floor, to go on

    AttemptDetector();
    ~AttemptDetector();
    AttemptDetector(const AttemptDetector&) = delete;
    AttemptDetector& operator=(const AttemptDetector&) = delete;

    void feed(const float* samples, size_t count);
    // The attempts ended since the last call, oldest first.
    std::vector<HeardAttempt> takeAttempts();

    // The floor's level, in dB of the frame energy above 250 Hz.
    double noiseFloorDb() const { return m_floorDb; }
    int64_t samplesFed() const { return m_fed; }
    bool inSound() const { return m_inEvent; }

private:
    struct Aubio;
    void frame();
    void updateFloor(double levelDb);
    // The last second of the sound under way kept one level.
    bool steadyToTheEnd();
    void finishEvent(bool cut);
    std::vector<float> kept(int64_t from, int64_t to) const;

    std::unique_ptr<Aubio> m_aubio;
    std::vector<float> m_hop;
    std::vector<float> m_ring;
    int64_t m_fed = 0;
    int64_t m_frames = 0;

    std::vector<float> m_floorHistory; // levels of frames that were not loud
    std::vector<float> m_floorScratch;
    size_t m_floorNext = 0;
    bool m_floorFull = false;
    double m_floorDb = -200.0;

    bool m_inEvent = false;
    int64_t m_eventStart = 0;
    int64_t m_lastLoudEnd = 0;
    int m_loudFrames = 0;
    int m_pitchedFrames = 0; // the longest run of them
    int m_pitchedRun = 0;
    int m_quietRun = 0;
    std::vector<float> m_eventLevels;

    std::vector<HeardAttempt> m_done;
};
