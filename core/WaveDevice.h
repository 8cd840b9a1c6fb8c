// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// One wave-audio player, driven by settings and text commands:
// "Open", "prev", "play", "stop", "close", "record", "save" (any case).
// A command that fails returns normally and changes nothing; callers that
// care may ask lastCommandSucceeded().
class WaveDevice {
public:
    virtual ~WaveDevice() = default;

    void setNotify(bool notify) { m_notify = notify; }
    void setWait(bool wait) { m_wait = wait; }
    void setShareable(bool shareable) { m_shareable = shareable; }
    void setDeviceType(const QString& type) { m_deviceType = type; }
    void setFileName(const QString& path) { m_fileName = path; }
    QString fileName() const { return m_fileName; }

    // The moment the next "play" belongs to, in nanoseconds on the timers'
    // monotonic clock (a Timer's deadline): the sound starts on the sample
    // that belongs to it, and when that has gone by, as far into the sound as
    // the moment lies back, so that repetitions keep to their timer's grid.
    void setCue(qint64 deadlineNs) { m_cue = deadlineNs; }
    // Announces the moment a later "prev" + "play" will be cued at, so that
    // the player can queue the sound ahead of it. "stop", "close", "Open",
    // "record" and withdrawExpected() drop the announcement: a sound
    // announced and then dropped is never heard.
    void expectPlayAt(qint64 deadlineNs) { expect(deadlineNs); }
    void withdrawExpected() { expect(std::nullopt); }

    void command(const QString& text);

    // The way every caller opens a wave file: no notice, wait for the open,
    // exclusive, wave audio, then "Open".
    void openWaveFile(const QString& path)
    {
        setNotify(false);
        setWait(true);
        setShareable(false);
        setDeviceType(QStringLiteral("WaveAudio"));
        setFileName(path);
        command(QStringLiteral("Open"));
    }
    bool lastCommandSucceeded() const { return m_lastOk; }
    // A factor on every sample the player sounds from now on (1: as the
    // file is); a player that cannot scale its sound ignores it.
    virtual void setGain(double /*factor*/) {}
    // The last take once it has ended: mono 16-bit samples at `rate`. None
    // while recording, or without a take.
    virtual std::vector<int16_t> recording(int& rate) const
    {
        rate = 0;
        return {};
    }
    // Only frames [first, end) of the take are played and saved from now on.
    virtual void setTrim(qint64 /*first*/, qint64 /*end*/) {}
    // What is played and saved of the last take from now on, in place of
    // what was recorded (recording() still gives that): as many samples at
    // the same rate, such as the take with its noise lowered. Samples of
    // another length, or no take, change nothing; the next take drops them.
    virtual void setTakeSound(std::vector<int16_t> /*samples*/) {}

    // Milliseconds of sound in the open file; 0 when nothing is open.
    virtual qint64 length() const = 0;

protected:
    virtual bool open() = 0;
    virtual bool rewind() = 0; // "prev"
    virtual bool play(std::optional<qint64> cueNs) = 0;
    virtual void expect(std::optional<qint64> deadlineNs) = 0;
    virtual bool stop() = 0;
    virtual bool close() = 0;
    virtual bool record() = 0;
    virtual bool save() = 0;

    bool isWaveAudio() const;

private:
    bool m_notify = false;
    bool m_wait = false;
    bool m_shareable = false;
    QString m_deviceType;
    QString m_fileName;
    std::optional<qint64> m_cue;
    bool m_lastOk = true;
};
