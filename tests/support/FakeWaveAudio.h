// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HeldPaths.h"
#include "InputLevels.h"
#include "WaveAudio.h"
#include "WaveDevice.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <functional>

// A player that only records what it is told, for tests about which commands
// a window sends. Lengths come from the audio object's table of files.
class RecordingWaveDevice : public WaveDevice {
public:
    explicit RecordingWaveDevice(const QHash<QString, qint64>& lengths, HeldPaths* held = nullptr)
        : m_lengths(lengths), m_held(held)
    {
    }
    ~RecordingWaveDevice() override { release(); }

    qint64 length() const override { return m_open ? m_lengths.value(fileName(), 0) : 0; }
    void setGain(double factor) override { gains.append(factor); }
    std::vector<int16_t> recording(int& rate) const override
    {
        rate = m_open ? takeRate : 0;
        return m_open ? take : std::vector<int16_t>{};
    }
    void setTrim(qint64 first, qint64 end) override { trims.append({first, end}); }
    void setTakeSound(std::vector<int16_t> samples) override
    {
        if (m_open && m_recorded && samples.size() == take.size())
            takeSound = std::move(samples);
    }
    std::vector<int16_t> take; // what recording() hands over while open
    int takeRate = 48000;
    QList<QPair<qint64, qint64>> trims;
    // What was put in the take's place; empty for the take as it is.
    std::vector<int16_t> takeSound;
    // The samples "save" writes when there is a take: its sound within the
    // last trim, as raw 16-bit samples.
    QByteArray savedSamples() const
    {
        const std::vector<int16_t>& sound = takeSound.empty() ? take : takeSound;
        const auto size = static_cast<qint64>(sound.size());
        const qint64 end =
            trims.isEmpty() ? size : std::clamp<qint64>(trims.last().second, 0, size);
        const qint64 first = trims.isEmpty() ? 0 : std::clamp<qint64>(trims.last().first, 0, end);
        return QByteArray(reinterpret_cast<const char*>(sound.data() + first),
                          static_cast<qsizetype>((end - first) * 2));
    }
    QList<double> gains; // each factor set, in order

    QStringList commands;   // lower case, with the file name after "open"
    QList<qint64> cues;     // deadline (ms) of each "play"; -1 when not cued
    QList<qint64> expected; // each announced deadline (ms); -1 for a withdrawal
    bool isOpen() const { return m_open; }
    std::function<void(const QString&)> onCommand;
    // With holdFiles, "save" writes these bytes (or savedSamples() when
    // there is a take) to a file beside the file name and renames it over
    // that; it fails
    // when nothing was recorded since "Open", or when failSave is set.
    QByteArray recordingBytes = QByteArrayLiteral("RIFF recorded");
    bool failSave = false;

protected:
    bool open() override
    {
        if (m_open)
            return log(QStringLiteral("open ") + fileName(), false);
        // As the real player does: an ordinary file is held while open.
        if (m_held && QFileInfo(fileName()).isFile()) {
            m_heldPath = fileName();
            m_held->hold(m_heldPath);
        }
        m_recorded = false;
        return log(QStringLiteral("open ") + fileName(), m_open = true);
    }
    bool rewind() override { return log(QStringLiteral("prev"), m_open); }
    bool play(std::optional<qint64> cueNs) override
    {
        cues.append(cueNs ? *cueNs / 1'000'000 : -1);
        return log(QStringLiteral("play"), m_open);
    }
    void expect(std::optional<qint64> deadlineNs) override
    {
        expected.append(deadlineNs ? *deadlineNs / 1'000'000 : -1);
    }
    bool stop() override { return log(QStringLiteral("stop"), m_open); }
    bool close() override
    {
        const bool was = m_open;
        m_open = false;
        m_recorded = false;
        takeSound.clear();
        release();
        return log(QStringLiteral("close"), was);
    }
    bool record() override
    {
        takeSound.clear();
        m_recorded = m_open;
        return log(QStringLiteral("record"), m_open);
    }
    bool save() override
    {
        bool ok = m_open && m_recorded && !failSave;
        if (ok && m_held) {
            // As the real player does: written beside the file, then renamed
            // over it.
            QSaveFile file(fileName());
            const QByteArray bytes = take.empty() ? recordingBytes : savedSamples();
            ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                 file.commit();
        }
        return log(QStringLiteral("save"), ok);
    }

private:
    bool log(const QString& text, bool ok)
    {
        commands.append(text);
        if (onCommand)
            onCommand(text);
        return ok;
    }
    void release()
    {
        if (m_held && !m_heldPath.isEmpty())
            m_held->release(m_heldPath);
        m_heldPath.clear();
    }
    const QHash<QString, qint64>& m_lengths;
    HeldPaths* m_held = nullptr;
    QString m_heldPath;
    bool m_open = false;
    bool m_recorded = false;
};

class FakeSoundFacility : public SoundFacility {
public:
    bool play(const QString& path, bool loop) override
    {
        calls.append((loop ? QStringLiteral("loop ") : QStringLiteral("once ")) + path);
        return true;
    }
    void stop() override { calls.append(QStringLiteral("stop")); }
    QStringList calls;
};

// The microphone's level as a test feeds it: each take() hands over the
// next block queued, or nothing heard.
struct FakeInputFeed {
    QList<LevelBlock> blocks;
    bool running = false;
    int takes = 0;
};

class FakeInputLevels : public InputLevels {
public:
    explicit FakeInputLevels(FakeInputFeed& feed) : m_feed(feed) {}
    ~FakeInputLevels() override { m_feed.running = false; }
    void start() override { m_feed.running = true; }
    void stop() override { m_feed.running = false; }
    LevelBlock take() override
    {
        ++m_feed.takes;
        return m_feed.blocks.isEmpty() ? LevelBlock{} : m_feed.blocks.takeFirst();
    }

private:
    FakeInputFeed& m_feed;
};

class FakeWaveAudio : public WaveAudio {
public:
    std::unique_ptr<WaveDevice> createDevice() override
    {
        auto device = std::make_unique<RecordingWaveDevice>(lengths, holdFiles ? &held : nullptr);
        devices.append(device.get());
        return device;
    }
    SoundFacility& sound() override { return facility; }
    HeldPaths& heldPaths() override { return held; }
    SoundAnalysis* analysis() override { return analysisToGive; }
    std::unique_ptr<InputLevels> createInputLevels() override
    {
        return std::make_unique<FakeInputLevels>(inputFeed);
    }
    ListeningAudio* listening() override { return listeningToGive; }
    FakeInputFeed inputFeed;
    // None: this machine cannot listen.
    ListeningAudio* listeningToGive = nullptr;

    QHash<QString, qint64> lengths; // file name -> milliseconds
    // Players hold the files they open and "save" writes files, as the real
    // ones do; off for tests that only follow the commands.
    bool holdFiles = false;
    QList<RecordingWaveDevice*> devices;
    FakeSoundFacility facility;
    HeldPaths held;
    // None: files are taken unlooked-at, as a player that cannot tell would.
    SoundAnalysis* analysisToGive = nullptr;
};
