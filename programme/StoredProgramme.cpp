// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoredProgramme.h"

#include "PhraseSlots.h"
#include "SettingsBatch.h"
#include "SettingsStore.h"

#include <QRegularExpression>

namespace StoredProgramme {

namespace {
const QString section = QStringLiteral("cycle");

QString itemKey(int index)
{
    return QStringLiteral("playitem%1").arg(index);
}
} // namespace

int leadingNumber(const QString& text)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*([-+]?\\d+)"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qlonglong value = match.captured(1).toLongLong(&ok);
    if (!ok) // more digits than any bar holds
        return match.captured(1).startsWith(QLatin1Char('-')) ? -1'000'000 : 1'000'000;
    return static_cast<int>(std::clamp<qlonglong>(value, -1'000'000, 1'000'000));
}

Times readTimes(const SettingsStore& settings)
{
    return {
        leadingNumber(settings.read(section, QStringLiteral("play_amt"), QStringLiteral("120"))),
        leadingNumber(settings.read(section, QStringLiteral("silence_amt"), QStringLiteral("30"))),
        leadingNumber(settings.read(section, QStringLiteral("cycle_val"), QStringLiteral("3")))};
}

QStringList readBorneEntries(const SettingsStore& settings, int cycles)
{
    QStringList entries;
    for (int i = 0; i <= cycles; ++i) {
        const QString entry = settings.read(section, itemKey(i), QStringLiteral("Hello"));
        if (PhraseSlots::lookup(settings, entry))
            entries.append(entry);
    }
    return entries;
}

QStringList readRawEntries(const SettingsStore& settings, int cycles)
{
    QStringList entries;
    for (int i = 0; i <= cycles; ++i)
        entries.append(settings.read(section, itemKey(i)));
    return entries;
}

bool store(SettingsStore& settings, int play, int silence, int cycles, const QStringList& entries)
{
    SettingsBatch batch;
    batch.removeSection(section)
        .set(section, QStringLiteral("play_amt"), QString::number(play))
        .set(section, QStringLiteral("silence_amt"), QString::number(silence))
        .set(section, QStringLiteral("cycle_val"), QString::number(cycles));
    for (int i = 0; i < entries.size(); ++i)
        batch.set(section, itemKey(i), entries.at(i));
    return settings.apply(batch);
}

} // namespace StoredProgramme
