// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhraseLoudness.h"

#include "PhraseSlots.h"
#include "SettingKeys.h"
#include "SettingsBatch.h"
#include "SettingsStore.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace PhraseLoudness {

// The result is the smallest of the wanted gain, the headroom to 0 dBFS, and MaxBoostDb. For
// example, target -16, measured -30 LUFS, peak -10 dB and volume +3 give wanted 17, which is
// capped at 10. A non-finite value, as silence measures, gives 0.
double gainDb(const std::optional<Loudness>& measured, double targetLufs, int volumeDb)
{
    if (!measured || !std::isfinite(measured->lufs) || !std::isfinite(measured->truePeakDb))
        return 0.0;
    const double wanted = targetLufs - measured->lufs + volumeDb;
    return std::min({wanted, -measured->truePeakDb, MaxBoostDb});
}

// 20 dB is a factor of 10 in amplitude: +6 dB is about 2.0, -6 dB about 0.5, and 0 dB is exactly
// 1.
double linearGain(double db)
{
    return std::pow(10.0, db / 20.0);
}

// The stamp is two numbers separated by one space, which is why a stored measurement splits into
// four parts.
QString stampOf(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return {};
    return QString::number(info.size()) + QLatin1Char(' ') +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

std::optional<Loudness> stored(const SettingsStore& settings, const SettingsStore& data, int slot)
{
    const QString path = PhraseSlots::file(settings, slot);
    // A measurement made for another path is ignored, even if the stamps agree.
    if (path.isEmpty() || data.read(SettingKeys::loudnessFile(slot)) != path)
        return std::nullopt;
    const QStringList parts = data.read(SettingKeys::loudnessMeasure(slot)).split(QLatin1Char(' '));
    if (parts.size() != 4)
        return std::nullopt;
    // Parts 2 and 3 are the stamp taken at measuring; a different size or time makes the
    // measurement stale.
    if (parts[2] + QLatin1Char(' ') + parts[3] != stampOf(path))
        return std::nullopt;
    bool lufsOk = false;
    bool peakOk = false;
    const Loudness loudness{parts[0].toDouble(&lufsOk), parts[1].toDouble(&peakOk)};
    if (!lufsOk || !peakOk)
        return std::nullopt;
    return loudness;
}

bool store(SettingsStore& data, int slot, const QString& path, const QString& stamp,
           const Loudness& loudness)
{
    // The file and the measurement go in one batch, so the data never holds one without the other.
    SettingsBatch batch;
    batch.set(SettingKeys::loudnessFile(slot), path);
    batch.set(SettingKeys::loudnessMeasure(slot),
              QString::number(loudness.lufs, 'f', 2) + QLatin1Char(' ') +
                  QString::number(loudness.truePeakDb, 'f', 2) + QLatin1Char(' ') + stamp);
    return data.apply(batch);
}

double playbackGain(const SettingsStore& settings, const SettingsStore& data, int slot)
{
    const std::optional<Loudness> measured = stored(settings, data, slot);
    // Without a valid measurement the factor is 1, and the owner's volume is not applied either.
    if (!measured)
        return 1.0;
    return linearGain(
        gainDb(measured, settings.value(SettingKeys::loudnessTarget()), volume(settings, slot)));
}

int volume(const SettingsStore& settings, int slot)
{
    return settings.value(SettingKeys::phraseVolume(slot));
}

// For example, 20 is stored as 12 and -15 as -12.
bool setVolume(SettingsStore& settings, int slot, int db)
{
    return settings.setValue(SettingKeys::phraseVolume(slot),
                             std::clamp(db, -MaxVolumeDb, MaxVolumeDb));
}

} // namespace PhraseLoudness
