// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundAnalysis.h"

#include <QString>
#include <optional>

namespace LoudnessMeasurement {

// The loudness of the file as the mixer plays it (a mono file on both
// sides, more than two channels mixed down): EBU R128 integrated loudness
// and true peak. Nothing when it cannot be read, is longer than a player
// takes, or holds only silence. One pass over the file, on the caller's
// thread: phrases last seconds.
std::optional<Loudness> ofFile(const QString& path);

} // namespace LoudnessMeasurement
