// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <vector>

// Records what the sound server plays (the speakers' monitor) as mono 48 kHz
// samples, so a test hears exactly what the program played and when.
class SoundCapture {
public:
    static constexpr int Rate = 48000;

    bool start(const QString& source = QStringLiteral("nullsink.monitor"));
    // Reads what has arrived so far; keeps capturing.
    const std::vector<float>& samples();
    std::vector<float> stop();

    // Start frames of sounds: the first frame above `threshold` after at
    // least `quietMs` below it.
    static std::vector<qint64> onsets(const std::vector<float>& samples, float threshold = 0.05f,
                                      int quietMs = 50);
    static float peak(const std::vector<float>& samples, qint64 from, qint64 to);

    // Plays a file into the microphone feed.
    static bool playIntoMicrophone(const QString& path);

private:
    QProcess m_reader;
    QByteArray m_pending;
    std::vector<float> m_samples;
};
