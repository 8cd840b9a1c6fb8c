// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundAnalysis.h"

#include <QString>
#include <optional>

namespace LoudnessMeasurement {

// The loudness of the file as the mixer plays it (a mono file on both
// sides, more than two channels mixed down): EBU R128 integrated loudness
// and true peak. Nothing when it cannot be read, is longer than a player
// takes, or holds only silence. A long file is measured in `parts` stretches
// at once (0: one for each core, up to four, from half a minute on), which
// gives the same figures as measuring it in one.
std::optional<Loudness> ofFile(const QString& path, int parts = 0);

} // namespace LoudnessMeasurement
