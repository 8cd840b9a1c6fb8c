// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundAnalysis.h"

#include <QMetaObject>
#include <QStringList>

// Answers every measurement with `answer`, queued as the real one is, and
// keeps the paths it was asked about.
class FakeSoundAnalysis : public SoundAnalysis {
public:
    bool canPlay(const QString&) override { return true; }
    void measureLoudness(const QString& path, QObject* receiver,
                         std::function<void(std::optional<Loudness>)> done) override
    {
        asked.append(path);
        QMetaObject::invokeMethod(
            receiver, [done, answer = answer] { done(answer); }, Qt::QueuedConnection);
    }
    std::optional<Loudness> answer = Loudness{-26.0, -8.0};
    QStringList asked;
};
