// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Turns moments on the system's monotonic clock (the timers' deadlines) into
// frames of an output stream that runs on the sound card's clock.
//
// The server's report of where the stream is carries a little jitter, so a
// start placed from each report alone would wobble by a few samples. Starts
// are therefore placed from one anchor, exactly `rate` frames a second, for
// as long as the server's report stays within `tolerance` frames of it; when
// the card's clock has parted further from the system's, the anchor moves to
// the report. A card that keeps time gets a grid exact to the sample; one
// that runs fast or slow gets every start within `tolerance` of its deadline.
class GridClock {
public:
    GridClock(int rate, qint64 toleranceFrames) : m_rate(rate), m_tolerance(toleranceFrames) {}

    // `reportedFrame`: the frame the server says will sound at `deadlineNs`.
    qint64 place(qint64 deadlineNs, qint64 reportedFrame);
    // Forget the anchor (a new stream, or one that stood still).
    void reset() { m_anchored = false; }

private:
    int m_rate;
    qint64 m_tolerance;
    bool m_anchored = false;
    qint64 m_anchorNs = 0;
    qint64 m_anchorFrame = 0;
};
