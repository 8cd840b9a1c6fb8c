// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ListeningAudio.h"

class PulseConnection;

// Listening on the program's sound server connection: a record stream of
// its own at 16 kHz, and the players' own decoder and the FLAC writer for
// phrases and clips.
class PulseListening : public ListeningAudio {
public:
    explicit PulseListening(PulseConnection& connection) : m_connection(connection) {}

    std::unique_ptr<ListeningInput> createInput() override;
    std::optional<MonoSound> readPhrase(const QString& path, int longestMs) override;
    bool writeClip(const QString& path, const MonoSound& sound) override;

private:
    PulseConnection& m_connection;
};
