// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// Test sounds written with libsndfile.
namespace WaveFixtures {

// A sine tone of `ms` milliseconds in the given libsndfile format
// (SF_FORMAT_WAV | subtype), after `leadMs` of silence.
bool writeTone(const QString& path, int ms, double hz, int rate = 44100, int channels = 1,
               int format = 0, int leadMs = 0);

// A file with exactly these bytes, for files that are not what they claim.
bool writeBytes(const QString& path, const QByteArray& bytes);

// Every sample of a file as mono float, with its rate; empty when unreadable.
std::vector<float> readMono(const QString& path, int* rate = nullptr);

} // namespace WaveFixtures
