// SPDX-License-Identifier: GPL-3.0-or-later
#include "GridClock.h"

#include <cmath>

qint64 GridClock::place(qint64 deadlineNs, qint64 reportedFrame)
{
    if (m_anchored) {
        const double sinceNs = static_cast<double>(deadlineNs - m_anchorNs);
        // Exactly m_rate frames a second from the anchor: at 48000, a deadline 10 ms on gives
        // m_anchorFrame + 480.
        const qint64 predicted = m_anchorFrame + std::llround(sinceNs * m_rate / 1e9);
        if (std::llabs(predicted - reportedFrame) <= m_tolerance)
            return predicted;
    }
    // On the first call, or when the report drifts past the tolerance, the report becomes the new
    // anchor.
    m_anchored = true;
    m_anchorNs = deadlineNs;
    m_anchorFrame = reportedFrame;
    return reportedFrame;
}
