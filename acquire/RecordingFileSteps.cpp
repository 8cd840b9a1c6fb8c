// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingFileSteps.h"

#include <QThreadPool>

RecordingFileSteps::RecordingFileSteps(QString programDir, const HeldPaths& held)
    : m_session(std::move(programDir), held), m_pool(std::make_unique<QThreadPool>())
{
    // One thread makes the pool a queue: steps run one at a time, in the order run() was called,
    // so a putBack queued after a prepare sees its backups.
    m_pool->setMaxThreadCount(1);
}

RecordingFileSteps::~RecordingFileSteps()
{
    m_pool->waitForDone();
}

void RecordingFileSteps::run(std::function<void()> step)
{
    m_pool->start(std::move(step));
}

void RecordingFileSteps::putBackLater()
{
    run([this] { m_session.putBack(); });
}

void RecordingFileSteps::cancelCopies()
{
    // Called directly, not queued, so a copy already running on the pool thread sees the flag at
    // once.
    m_session.cancelCopies();
}

void RecordingFileSteps::waitForDone()
{
    m_pool->waitForDone();
}
