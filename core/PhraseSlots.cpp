// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhraseSlots.h"

#include "SettingsStore.h"

#include <array>

namespace PhraseSlots {

namespace {
const QString words = QStringLiteral("words");
const QString files = QStringLiteral("files");
} // namespace

QString slotKey(int slot)
{
    return QStringLiteral("word") + QString::number(slot);
}

QString defaultName(int slot)
{
    static const std::array<const char*, Count> names = {
        "Hello",        "Here Kitty Kitty", "Hey Cutie", "Pretty Bird",
        "Wolf Whistle", "Charge Whistle",   "Rooster",   "Go ahead Punk, Make my Day"};
    if (slot < 1 || slot > Count)
        return {};
    return QString::fromLatin1(names[slot - 1]);
}

QString defaultFilePath(const QString& programDir, const QString& name)
{
    QString path = programDir;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + name + QStringLiteral(".wav");
}

QString name(const SettingsStore& settings, int slot)
{
    return settings.read(words, slotKey(slot));
}

QString file(const SettingsStore& settings, int slot)
{
    return settings.read(files, slotKey(slot));
}

bool write(SettingsStore& settings, int slot, const QString& name, const QString& file)
{
    return settings.write(words, slotKey(slot), name) && settings.write(files, slotKey(slot), file);
}

std::optional<int> lookup(const SettingsStore& settings, const QString& text)
{
    for (int slot = 1; slot <= Count; ++slot) {
        if (name(settings, slot) == text)
            return slot;
    }
    return std::nullopt;
}

void fillMissingFile(SettingsStore& settings, int slot, const QString& programDir,
                     const QString& shownName)
{
    if (file(settings, slot).isEmpty())
        settings.write(files, slotKey(slot), defaultFilePath(programDir, shownName));
}

} // namespace PhraseSlots
