// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ListeningAudio.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <map>
#include <mutex>

// A microphone the test speaks into (hear() stands for the sound system's
// thread), phrases given by path, and clips kept as they are written: the
// file gets the samples' bytes so its size is real.
class FakeListeningAudio : public ListeningAudio {
public:
    class Input : public ListeningInput {
    public:
        explicit Input(FakeListeningAudio& owner) : m_owner(owner) {}
        ~Input() override { stop(); }
        void start(Block block) override
        {
            m_owner.block = std::move(block);
            ++m_owner.starts;
        }
        void stop() override { m_owner.block = nullptr; }

    private:
        FakeListeningAudio& m_owner;
    };

    std::unique_ptr<ListeningInput> createInput() override
    {
        return std::make_unique<Input>(*this);
    }
    std::optional<MonoSound> readPhrase(const QString& path, int longestMs) override
    {
        const auto found = phrases.constFind(path);
        if (found == phrases.constEnd())
            return std::nullopt;
        MonoSound sound = *found;
        sound.samples.resize(
            std::min(sound.samples.size(), std::size_t(qint64(longestMs) * sound.rate / 1000)));
        return sound;
    }
    bool writeClip(const QString& path, const MonoSound& sound) override
    {
        if (!clipsWritable)
            return false;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(reinterpret_cast<const char*>(sound.samples.data()),
                   qint64(sound.samples.size() * sizeof(float)));
        std::lock_guard<std::mutex> lock(clipsLock);
        clips[path] = sound;
        return true;
    }

    // The room heard in blocks of 100 ms, the first beginning at `startMs`;
    // nothing while the microphone is closed.
    void hear(const std::vector<float>& samples, qint64 startMs)
    {
        const std::size_t blockSize = ListeningInput::Rate / 10;
        for (std::size_t at = 0; at < samples.size() && block; at += blockSize) {
            const std::size_t count = std::min(blockSize, samples.size() - at);
            block(samples.data() + at, count,
                  startMs + qint64(at + count) * 1000 / ListeningInput::Rate);
        }
    }

    QHash<QString, MonoSound> phrases;
    bool clipsWritable = true;
    ListeningInput::Block block;
    int starts = 0;
    std::mutex clipsLock;
    std::map<QString, MonoSound> clips;
};
