// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RecordingSession.h"

#include <functional>
#include <memory>

class HeldPaths;
class QThreadPool;

// The recorder's files: its RecordingSession, whose file steps run here one
// after another, off the window's thread, in the order they were asked for.
class RecordingFileSteps {
public:
    RecordingFileSteps(QString programDir, const HeldPaths& held);
    ~RecordingFileSteps();
    RecordingFileSteps(const RecordingFileSteps&) = delete;
    RecordingFileSteps& operator=(const RecordingFileSteps&) = delete;

    RecordingSession& session() { return m_session; }
    const RecordingSession& session() const { return m_session; }

    // Queued after every step asked for before it.
    void run(std::function<void()> step);
    // Every file replaced in this opening is put back, after the steps
    // already queued.
    void putBackLater();
    // A backup still being copied is given up; what is queued after it runs.
    void cancelCopies();
    // Every step queued has run.
    void waitForDone();

private:
    RecordingSession m_session;
    std::unique_ptr<QThreadPool> m_pool;
};
