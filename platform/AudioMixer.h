// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundFile.h"

#include <QThread>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class QAudioSink;
class QIODevice;
class QTimer;

// One output stream that runs for the life of the program, fed from its own
// thread. Every player is a voice in it. A sound is placed at an exact frame
// of the stream, so a repeat that is due at a known moment starts on the
// sample that belongs to it, wherever the write position happens to be.
class AudioMixer {
public:
    static constexpr int Rate = SoundFile::MixerRate;

    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    int addVoice();
    void removeVoice(int voice);

    // The first frame not yet handed to the sound server.
    qint64 nextFrame() const;
    // Where a sound started now should begin: just past the highest point the
    // write position reaches. The server takes data in uneven chunks, so the
    // write position jumps; this frame moves smoothly with the clock, and a
    // start placed from it leaves the same room for every later start.
    qint64 placementFrame() const;

    // A voice in use (a player with a file open) keeps the stream running
    // between its sounds. With no voice in use and nothing sounding for a few
    // seconds the stream is left to run dry, so an idle program costs no
    // processor time and the next sound starts without delay.
    void setInUse(int voice, bool inUse);

    // Plays `clip` from frame `fromPos` of it, starting at mixer frame `at`;
    // when `at` has already been written, from as far into the clip as the
    // stream has gone past it. A sound still playing goes on until then, so
    // back-to-back repeats join without a gap.
    void start(int voice, std::shared_ptr<const Clip> clip, qint64 fromPos, qint64 at, bool loop);
    // Silences the voice now; returns the clip position it had reached.
    qint64 stop(int voice);
    bool isSounding(int voice) const;

    // True once the stream is running on a sound server.
    bool hasOutput() const;

private:
    struct Segment {
        std::shared_ptr<const Clip> clip;
        qint64 at = 0;
        qint64 fromPos = 0;
        bool loop = false;
    };
    struct Voice {
        bool inUse = false;
        std::optional<Segment> current;
        std::optional<Segment> queued;
    };

    void openStream();
    void pump();
    void resumeStream();
    void wakeLocked();
    void render(float* out, qint64 frames);
    static qint64 positionOf(const Segment& segment, qint64 frame);

    mutable std::mutex m_mutex;
    std::map<int, Voice> m_voices;
    int m_nextVoice = 1;
    qint64 m_written = 0;
    // The upper envelope of (written frames - clock frames) over recent pumps.
    double m_envelope = 0;
    double m_lastPump = -1;
    bool m_hasOutput = false;
    bool m_paused = false;
    double m_idleSince = -1;

    QThread m_thread;
    // Owned by and used on m_thread only.
    QObject* m_worker = nullptr;
    QAudioSink* m_sink = nullptr;
    QIODevice* m_stream = nullptr;
    QTimer* m_pumpTimer = nullptr;
    std::vector<float> m_mix;
    std::vector<int16_t> m_out;
};
