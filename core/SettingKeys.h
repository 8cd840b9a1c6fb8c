// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A key of the settings file with the default its readers pass.
struct SettingKey {
    QString section;
    QString key;
    QString fallback; // empty: a missing key reads as the empty text
};

// Every key the program keeps, in one place. Slot and play-list keys are a
// fixed stem followed by a decimal number.
namespace SettingKeys {

// "5" once the first-run seeding has been done.
inline SettingKey run()
{
    return {QStringLiteral("startup"), QStringLiteral("run"), QStringLiteral("0")};
}
// "1": start in the programming window and run the stored programme at once.
inline SettingKey startInProgramme()
{
    return {QStringLiteral("startup"), QStringLiteral("program"), QStringLiteral("0")};
}
// "no": the recorder's microphone reminder is not shown again.
inline SettingKey microphoneReminder()
{
    return {QStringLiteral("startup"), QStringLiteral("mic"), {}};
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
inline SettingKey playMinutes()
{
    return {programmeSection(), QStringLiteral("play_amt"), QStringLiteral("120")};
}
inline SettingKey silenceMinutes()
{
    return {programmeSection(), QStringLiteral("silence_amt"), QStringLiteral("30")};
}
inline SettingKey cycleCount()
{
    return {programmeSection(), QStringLiteral("cycle_val"), QStringLiteral("3")};
}
// Play-list entry i, counting from 0; readers differ in their default.
inline SettingKey playItem(int index)
{
    return {programmeSection(), QStringLiteral("playitem") + QString::number(index), {}};
}
// "1": the programming window's quick tips are switched off.
inline SettingKey tipsOff()
{
    return {QStringLiteral("cycletips"), QStringLiteral("val"), QStringLiteral("0")};
}
// The pause of programmed play, milliseconds.
inline SettingKey programmePause()
{
    return {QStringLiteral("misc"), QStringLiteral("lop"), QStringLiteral("1000")};
}

} // namespace SettingKeys
