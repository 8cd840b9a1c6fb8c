// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HeldPaths.h"
#include "WaveAudio.h"
#include "WaveDevice.h"

#include <QHash>
#include <QStringList>
#include <functional>

// A player that only records what it is told, for tests about which commands
// a window sends. Lengths come from the audio object's table of files.
class RecordingWaveDevice : public WaveDevice {
public:
    explicit RecordingWaveDevice(const QHash<QString, qint64>& lengths) : m_lengths(lengths) {}

    qint64 length() const override { return m_open ? m_lengths.value(fileName(), 0) : 0; }

    QStringList commands;   // lower case, with the file name after "open"
    QList<qint64> cues;     // deadline (ms) of each "play"; -1 when not cued
    QList<qint64> expected; // each announced deadline (ms); -1 for a withdrawal
    bool isOpen() const { return m_open; }
    std::function<void(const QString&)> onCommand;

protected:
    bool open() override { return log(QStringLiteral("open ") + fileName(), m_open = true); }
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
        return log(QStringLiteral("close"), was);
    }
    bool record() override { return log(QStringLiteral("record"), m_open); }
    bool save() override { return log(QStringLiteral("save"), m_open); }

private:
    bool log(const QString& text, bool ok)
    {
        commands.append(text);
        if (onCommand)
            onCommand(text);
        return ok;
    }
    const QHash<QString, qint64>& m_lengths;
    bool m_open = false;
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

class FakeWaveAudio : public WaveAudio {
public:
    std::unique_ptr<WaveDevice> createDevice() override
    {
        auto device = std::make_unique<RecordingWaveDevice>(lengths);
        devices.append(device.get());
        return device;
    }
    SoundFacility& sound() override { return facility; }
    HeldPaths& heldPaths() override { return held; }

    QHash<QString, qint64> lengths; // file name -> milliseconds
    QList<RecordingWaveDevice*> devices;
    FakeSoundFacility facility;
    HeldPaths held;
};
