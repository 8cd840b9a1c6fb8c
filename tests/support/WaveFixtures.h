// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// Test sounds written with libsndfile.
namespace WaveFixtures {

// A sine tone of `ms` milliseconds in the given libsndfile format
// (SF_FORMAT_WAV | subtype), after `leadMs` of silence, with `amplitude` as
// its peak and `trailMs` of silence after it.
bool writeTone(const QString& path, int ms, double hz, int rate = 44100, int channels = 1,
               int format = 0, int leadMs = 0, double amplitude = 0.5, int trailMs = 0);

// A file with exactly these bytes, for files that are not what they claim.
bool writeBytes(const QString& path, const QByteArray& bytes);

// A 16-bit PCM WAV whose header claims `rate`, `channels` and a data chunk
// of `claimedBytes`, followed by `actualBytes` of a quiet saw wave. With
// `sparseBytes` the file is then stretched to that size without writing it.
bool writeWaveClaiming(const QString& path, quint32 rate, quint16 channels, quint32 claimedBytes,
                       quint32 actualBytes, qint64 sparseBytes = 0);

// A short Ogg Vorbis tone with `channels` channels, its last `cutBytes`
// bytes cut off: libsndfile cannot tell its length.
bool writeTruncatedOgg(const QString& path, int channels, int cutBytes);

// A short FLAC tone whose header claims `claimedFrames` frames.
bool writeFlacClaiming(const QString& path, quint64 claimedFrames);

// Every sample of a file as mono float, with its rate; empty when unreadable.
std::vector<float> readMono(const QString& path, int* rate = nullptr);

// Mono samples as a 16-bit WAV.
bool writeSamples(const QString& path, const std::vector<float>& mono, int rate);

} // namespace WaveFixtures
