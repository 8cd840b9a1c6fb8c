// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NumericText.h"
#include "PhraseSlots.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <cmath>
#include <optional>

// A key of the settings file with the default its readers pass.
struct SettingKey {
    QString section;
    QString key;
    QString fallback; // empty: a missing key reads as the empty text
};

// A key whose text stands for a value of type T: the one place that text is
// read (with its default and its limits) and written. SettingsStore::value()
// and setValue() use it; read() still gives the text itself.
template <typename T> struct TypedSettingKey : SettingKey {
    T (*fromText)(const QString& text);
    QString (*toText)(const T& value);
};

// A key whose text is a whole number, read by its rule alone: text that is
// not wholly a number reads as the key's default, never as a number found in
// it ("2GB" is no 2). SettingsStore::value() and setValue() use it.
struct NumberKey : SettingKey {
    NumberRule rule;

    NumberRule::Reading read(const QString& text) const { return rule.read(text); }
};

// Its default as text too, for SettingsStore::read().
inline NumberKey numberKey(const QString& section, const QString& key, const NumberRule& rule)
{
    return {{section, key, QString::number(rule.fallback)}, rule};
}

// Every key the program keeps, in one place. Slot and play-list keys are a
// fixed stem followed by a decimal number.
namespace SettingKeys {

// "5" once the first-run seeding has been done.
inline TypedSettingKey<bool> run()
{
    return {{QStringLiteral("startup"), QStringLiteral("run"), QStringLiteral("0")},
            [](const QString& text) { return equalsNumber(text, 5); },
            [](const bool& seeded) { return seeded ? QStringLiteral("5") : QStringLiteral("0"); }};
}
// "1": start in the programming window and run the stored programme at once.
inline TypedSettingKey<bool> startInProgramme()
{
    return {{QStringLiteral("startup"), QStringLiteral("program"), QStringLiteral("0")},
            [](const QString& text) { return equalsNumber(text, 1); },
            [](const bool& on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }};
}
// "no": the recorder's microphone reminder is not shown again; true while
// it is to be shown.
inline TypedSettingKey<bool> microphoneReminder()
{
    return {
        {QStringLiteral("startup"), QStringLiteral("mic"), {}},
        [](const QString& text) { return text != QLatin1String("no"); },
        [](const bool& remind) { return remind ? QStringLiteral("yes") : QStringLiteral("no"); }};
}
// The phrase name and the wave-file path of slot 1 to 8.
inline SettingKey slotName(int slot)
{
    return {QStringLiteral("words"), QStringLiteral("word") + QString::number(slot), {}};
}
inline SettingKey slotFile(int slot)
{
    return {QStringLiteral("files"), QStringLiteral("word") + QString::number(slot), {}};
}
// Folder of the last imported wave file.
inline SettingKey lastImportDir()
{
    return {QStringLiteral("import"), QStringLiteral("lastdir"), {}};
}
// The stored programme: a section that is deleted and written anew as a whole.
inline QString programmeSection()
{
    return QStringLiteral("cycle");
}
// The programme's numbers are read leniently (leadingNumber); the
// programme's rules then hold them within their bars.
inline TypedSettingKey<int> storedNumber(const QString& key, const QString& fallback)
{
    return {{programmeSection(), key, fallback},
            [](const QString& text) { return leadingNumber(text); },
            [](const int& value) { return QString::number(value); }};
}
inline TypedSettingKey<int> playMinutes()
{
    return storedNumber(QStringLiteral("play_amt"), QStringLiteral("120"));
}
inline TypedSettingKey<int> silenceMinutes()
{
    return storedNumber(QStringLiteral("silence_amt"), QStringLiteral("30"));
}
inline TypedSettingKey<int> cycleCount()
{
    return storedNumber(QStringLiteral("cycle_val"), QStringLiteral("3"));
}
// Play-list entry i, counting from 0; readers differ in their default.
inline SettingKey playItem(int index)
{
    return {programmeSection(), QStringLiteral("playitem") + QString::number(index), {}};
}
// "1": the programming window's quick tips are switched off.
inline TypedSettingKey<bool> tipsOff()
{
    return {{QStringLiteral("cycletips"), QStringLiteral("val"), QStringLiteral("0")},
            [](const QString& text) { return equalsNumber(text, 1); },
            [](const bool& off) { return off ? QStringLiteral("1") : QStringLiteral("0"); }};
}
// The pause of programmed play, milliseconds, 0 to 10000 as the pause bar
// holds it; none when the text is no whole number.
inline TypedSettingKey<std::optional<int>> programmePause()
{
    return {{QStringLiteral("misc"), QStringLiteral("lop"), QStringLiteral("1000")},
            [](const QString& text) -> std::optional<int> {
                bool isNumber = false;
                const int pause = text.trimmed().toInt(&isNumber);
                if (!isNumber)
                    return std::nullopt;
                return std::clamp(pause, 0, 10000);
            },
            [](const std::optional<int>& pause) {
                return pause ? QString::number(*pause) : QString();
            }};
}
// The training journal forgets what is older than this many months; 0 keeps
// everything, and so does anything else: a number read wrongly would forget.
inline NumberKey journalForgetMonths()
{
    return numberKey(QStringLiteral("journal"), QStringLiteral("forget"), {0, 120, 0, 120, 0});
}
// "1": listen to the bird in the programme's silences and after lessons.
inline TypedSettingKey<bool> listeningOn()
{
    return {{QStringLiteral("listen"), QStringLiteral("on"), QStringLiteral("0")},
            [](const QString& text) { return equalsNumber(text, 1); },
            [](const bool& on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }};
}
// How long to listen after a lesson, minutes, held within 1 to 120.
inline NumberKey listenAfterLessonMinutes()
{
    return numberKey(QStringLiteral("listen"), QStringLiteral("afterlesson"),
                     {NumberRule::AnyLowest, NumberRule::AnyHighest, 1, 120, 15});
}
// Room for the clips of what was heard, megabytes, held within 10 to 100000;
// the oldest unstarred go beyond it. A line that holds no room at all reads as
// the default: read as the least, it would delete clips.
inline NumberKey listenClipsMegabytes()
{
    return numberKey(QStringLiteral("listen"), QStringLiteral("clipsmb"),
                     {1, NumberRule::AnyHighest, 10, 100000, 1024});
}

// Even loudness, a section of its own. Per slot: the measured loudness of the
// file it was measured on ("word" + N: LUFS, true peak in dBFS, the file's
// size and modification time) with that file's path ("file" + N), so a slot
// given another file, or a file changed since, counts as not measured; these
// two are the program's data (ProgramData), under the same names. And in the
// settings, the owner's volume for the phrase in whole dB ("volume" + N).
inline SettingKey loudnessMeasure(int slot)
{
    return {QStringLiteral("loudness"), QStringLiteral("word") + QString::number(slot), {}};
}
inline SettingKey loudnessFile(int slot)
{
    return {QStringLiteral("loudness"), QStringLiteral("file") + QString::number(slot), {}};
}
inline NumberKey phraseVolume(int slot)
{
    return numberKey(QStringLiteral("loudness"), QStringLiteral("volume") + QString::number(slot),
                     {NumberRule::AnyLowest, NumberRule::AnyHighest, -12, 12, 0});
}
// The loudness every measured phrase plays at, LUFS: the default when the
// text is no number, held within the range otherwise.
inline constexpr double LoudnessTargetDefault = -20.0;
inline constexpr double LoudnessTargetLowest = -40.0;
inline constexpr double LoudnessTargetHighest = -5.0;
inline TypedSettingKey<double> loudnessTarget()
{
    return {{QStringLiteral("loudness"), QStringLiteral("target"), QStringLiteral("-20")},
            [](const QString& text) {
                bool ok = false;
                const double lufs = text.trimmed().toDouble(&ok);
                return ok && std::isfinite(lufs)
                           ? std::clamp(lufs, LoudnessTargetLowest, LoudnessTargetHighest)
                           : LoudnessTargetDefault;
            },
            [](const double& lufs) { return QString::number(lufs, 'f', 1); }};
}

// "1": the recorder lowers the background noise of its takes, as the owner
// last chose.
inline TypedSettingKey<bool> recorderNoiseReduction()
{
    return {{QStringLiteral("recorder"), QStringLiteral("noisereduction"), QStringLiteral("0")},
            [](const QString& text) { return equalsNumber(text, 1); },
            [](const bool& on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }};
}

// Every number key above, for the report of the values that are not read as
// they stand.
inline QList<NumberKey> numbers()
{
    QList<NumberKey> keys{journalForgetMonths(), listenAfterLessonMinutes(),
                          listenClipsMegabytes()};
    for (int slot = 1; slot <= PhraseSlots::Count; ++slot)
        keys.append(phraseVolume(slot));
    return keys;
}

} // namespace SettingKeys
