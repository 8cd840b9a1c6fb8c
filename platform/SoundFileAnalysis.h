// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundAnalysis.h"

#include <QThreadPool>

// Sound files looked at with the players' own decoder; loudness measured on
// a thread of its own, one file at a time.
class SoundFileAnalysis : public SoundAnalysis {
public:
    SoundFileAnalysis();
    ~SoundFileAnalysis() override;

    bool canPlay(const QString& path) override;
    void measureLoudness(const QString& path, QObject* receiver,
                         std::function<void(std::optional<Loudness>)> done) override;

private:
    QThreadPool m_pool;
};
