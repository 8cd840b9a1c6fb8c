// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

class QThreadPool;
struct CleaningJob;

// The recorder's "Reduce background noise": the take with its noise lowered
// (NoiseReduction), cleaned off the window's thread once and kept, so that
// the box can be ticked and unticked at once. It says which of the two the
// player sounds and saves.
class TakeCleaner : public QObject {
    Q_OBJECT
public:
    explicit TakeCleaner(QObject* parent = nullptr);
    ~TakeCleaner() override;

    // The box: whether the take sounds cleaned.
    void setWanted(bool wanted);
    // A take has ended; it is cleaned at once when the box is ticked.
    void setTake(std::vector<int16_t> samples, int rate);
    // The take is gone: a result still coming belongs to no take.
    void drop();
    // Save writes what the box says: a cleaning under way is waited for (a
    // take is at most the recording limit long, so this is short).
    void finish();
    // Every cleaning started has ended.
    void waitForDone();

signals:
    // The player sounds this from now on, the cleaned take or the take as
    // recorded.
    void soundChanged(const std::vector<int16_t>& sound, int rate);

private:
    void start();
    void done(const std::shared_ptr<CleaningJob>& job);
    void putSound();

    bool m_wanted = false;
    // The last take as recorded, and as cleaned once that is done.
    std::vector<int16_t> m_take;
    int m_rate = 0;
    std::vector<int16_t> m_cleaned;
    bool m_cleanedInUse = false;             // the player has the cleaned take
    std::shared_ptr<CleaningJob> m_cleaning; // the cleaning under way
    std::unique_ptr<QThreadPool> m_pool;
};
