// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QObject;

// How loud a phrase is: EBU R128 integrated loudness and its true peak.
struct Loudness {
    double lufs = 0;
    double truePeakDb = 0; // dBFS
};

// What the program learns from a sound file beyond playing it.
class SoundAnalysis {
public:
    virtual ~SoundAnalysis() = default;
    // True when a player can decode the file's sound; checked at once, so a
    // file that would play as silence can be refused when it is chosen.
    virtual bool canPlay(const QString& path) = 0;
    // Measures the file off the window thread; `done` then runs on the
    // thread of `receiver`, and never once the receiver is gone. Nothing
    // when the file cannot be read or holds only silence.
    virtual void measureLoudness(const QString& path, QObject* receiver,
                                 std::function<void(std::optional<Loudness>)> done) = 0;
};
