// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundFileAnalysis.h"

#include "LoudnessMeasurement.h"
#include "SoundFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QPointer>

#include <sndfile.h>

#include <array>

SoundFileAnalysis::SoundFileAnalysis()
{
    m_pool.setMaxThreadCount(1);
}

SoundFileAnalysis::~SoundFileAnalysis()
{
    m_pool.clear();
    m_pool.waitForDone();
}

bool SoundFileAnalysis::canPlay(const QString& path)
{
    if (!SoundFile::Decoder::open(path))
        return false;
    // A header alone can pass for sound: the first frames must decode too.
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return false;
    std::array<float, 4096> frames{};
    const sf_count_t want = static_cast<sf_count_t>(frames.size()) / info.channels;
    const bool decodes = sf_readf_float(file, frames.data(), want) > 0;
    sf_close(file);
    return decodes;
}

void SoundFileAnalysis::measureLoudness(const QString& path, QObject* receiver,
                                        std::function<void(std::optional<Loudness>)> done)
{
    QPointer<QObject> target(receiver);
    m_pool.start([path, target, done = std::move(done)] {
        const std::optional<Loudness> loudness = LoudnessMeasurement::ofFile(path);
        // Handed to the window thread, where the receiver lives and is
        // looked at: dropped if it has gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, done, loudness] {
                if (target)
                    done(loudness);
            },
            Qt::QueuedConnection);
    });
}
