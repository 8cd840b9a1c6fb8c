// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <chrono>
#include <optional>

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

    // Where the next "play" starts: this long after the previous "play"
    // started, on the sample that belongs to that moment. Used by repeat
    // timers so that each repetition lands exactly one interval after the
    // last; ignored when nothing has played since "Open".
    void setCue(std::chrono::milliseconds afterPreviousStart) { m_cue = afterPreviousStart; }

    void command(const QString& text);
    bool lastCommandSucceeded() const { return m_lastOk; }

    // Milliseconds of sound in the open file; 0 when nothing is open.
    virtual qint64 length() const = 0;

protected:
    virtual bool open() = 0;
    virtual bool rewind() = 0; // "prev"
    virtual bool play(std::optional<std::chrono::milliseconds> cue) = 0;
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
    std::optional<std::chrono::milliseconds> m_cue;
    bool m_lastOk = true;
};
