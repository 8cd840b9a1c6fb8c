// SPDX-License-Identifier: GPL-3.0-or-later
#include "TakeCleaner.h"

#include "NoiseReduction.h"

#include <QThreadPool>

// One take being cleaned: its result is read once the cleaner has finished.
struct CleaningJob {
    std::vector<int16_t> result;
};

TakeCleaner::TakeCleaner(QObject* parent) : QObject(parent), m_pool(std::make_unique<QThreadPool>())
{
    // A single thread, so cleanings run one at a time and in the order they were started.
    m_pool->setMaxThreadCount(1);
}

TakeCleaner::~TakeCleaner()
{
    // The worker holds `this` and posts back to it, so it must finish before the members it
    // reaches are destroyed.
    m_pool->waitForDone();
}

void TakeCleaner::setWanted(bool wanted)
{
    m_wanted = wanted;
    // A tick with nothing cleaned yet starts a cleaning, and start ignores an empty take or a
    // cleaning already under way; any other change only switches the player to the version the box
    // now asks for.
    if (wanted && m_cleaned.empty())
        start();
    else
        putSound();
}

void TakeCleaner::setTake(std::vector<int16_t> samples, int rate)
{
    // Drop first, so the previous take's cleaned copy and any pending job cannot be paired with
    // the new samples.
    drop();
    m_take = std::move(samples);
    m_rate = rate;
    if (m_wanted)
        start();
}

void TakeCleaner::drop()
{
    m_take.clear();
    m_rate = 0;
    m_cleaned.clear();
    m_cleanedInUse = false;
    m_cleaning.reset(); // a result still coming belongs to no take
}

void TakeCleaner::start()
{
    // Only one cleaning is in flight; a tick while one runs waits for its result instead of
    // starting another.
    if (m_take.empty() || m_cleaning)
        return;
    auto job = std::make_shared<CleaningJob>();
    m_cleaning = job;
    // The take is captured by value, so the worker reads its own copy while setTake or drop change
    // m_take.
    m_pool->start([this, job, samples = m_take, rate = m_rate] {
        job->result = NoiseReduction::cleaned(samples, rate);
        QMetaObject::invokeMethod(
            this, [this, job] { done(job); }, Qt::QueuedConnection);
    });
}

void TakeCleaner::done(const std::shared_ptr<CleaningJob>& job)
{
    // Matched by pointer: drop clears m_cleaning, so an older job never matches, and after finish
    // has called done itself, the queued call finds m_cleaning empty and returns.
    if (job != m_cleaning)
        return; // a take since, or Save took it already
    m_cleaning.reset();
    m_cleaned = std::move(job->result);
    putSound();
}

void TakeCleaner::finish()
{
    if (!m_wanted || !m_cleaning)
        return;
    // With one worker thread, this returns only once the job has written its result.
    m_pool->waitForDone();
    const std::shared_ptr<CleaningJob> job = m_cleaning;
    done(job);
}

void TakeCleaner::waitForDone()
{
    m_pool->waitForDone();
}

void TakeCleaner::putSound()
{
    const bool clean = m_wanted && !m_cleaned.empty();
    // Emits only when the version changes, never without a take, so a repeated tick or untick
    // gives no second signal.
    if (clean == m_cleanedInUse || m_take.empty())
        return;
    m_cleanedInUse = clean;
    emit soundChanged(clean ? m_cleaned : m_take, m_rate);
}
