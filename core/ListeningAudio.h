// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A sound as one channel of floats in -1..1.
struct MonoSound {
    std::vector<float> samples;
    int rate = 0;
};

// The room as the microphone hears it: 16 kHz mono, block by block, on a
// thread of the sound system's. Opened now or once a server and a
// microphone answer; kept through a server restart until stopped.
class ListeningInput {
public:
    static constexpr int Rate = 16000;
    // `samples` is null for a stretch the server could not hear (silence);
    // `endMs` is when its last sample was heard, in ms since the epoch (UTC).
    using Block = std::function<void(const float* samples, std::size_t count, qint64 endMs)>;

    virtual ~ListeningInput() = default;
    virtual void start(Block block) = 0;
    // Once it returns, the block is not called again.
    virtual void stop() = 0;
};

// What listening to the bird needs from the sound system.
class ListeningAudio {
public:
    virtual ~ListeningAudio() = default;
    virtual std::unique_ptr<ListeningInput> createInput() = 0;
    // A phrase's file mixed to one channel, at most its first `longestMs`;
    // none when it cannot be read. Any thread.
    virtual std::optional<MonoSound> readPhrase(const QString& path, int longestMs) = 0;
    // A heard clip, written whole or not at all, losslessly packed. Any
    // thread.
    virtual bool writeClip(const QString& path, const MonoSound& sound) = 0;
};
