// SPDX-License-Identifier: GPL-3.0-or-later
#include "LessonTimetable.h"

#include "SettingsBatch.h"
#include "SettingsReport.h"
#include "SettingsStore.h"

#include <QRegularExpression>
#include <array>

namespace {

// The one separator between a row's six fields; toText joins on it and fromText splits on it, so a
// field holding it would give a row with more than six parts, which fromText turns away.
const QString Separator = QStringLiteral("|");

// A plain decimal within low to high inclusive, else nothing: the round trip through
// QString::number turns away forms toInt would still take, so "05" and "+5" both read as 5 but
// differ from "5" and fail.
std::optional<int> number(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high || text != QString::number(value))
        return std::nullopt;
    return value;
}

// 1 to the last row for "lesson1" ... "lesson20"; 0 for any other key.
int rowOf(const QString& key)
{
    const QString stem = QStringLiteral("lesson");
    if (!key.startsWith(stem))
        return 0;
    // Safe after the startsWith test; "lesson" alone leaves no digits and fails toInt, and
    // "lesson01" fails the round trip, so both give 0.
    const QString digits = key.sliced(stem.size());
    bool ok = false;
    const int row = digits.toInt(&ok);
    return ok && row >= 1 && row <= Lesson::MaxRows && digits == QString::number(row) ? row : 0;
}

} // namespace

namespace LessonTimetable {

QString section()
{
    return QStringLiteral("lessons");
}

// Writes exactly the form fromText takes back: the seven day flags Monday first, the start to the
// minute, the slot number or "list", and the pause in milliseconds, as in
// "on|1111100|07:30|15|3|1000".
QString toText(const Lesson& lesson)
{
    QString days;
    for (int day = 1; day <= 7; ++day)
        days += lesson.playsOn(day) ? QLatin1Char('1') : QLatin1Char('0');
    return QStringList{lesson.enabled ? QStringLiteral("on") : QStringLiteral("off"),
                       days,
                       lesson.start.toString(QStringLiteral("HH:mm")),
                       QString::number(lesson.minutes),
                       lesson.slot == Lesson::PlayList ? QStringLiteral("list")
                                                       : QString::number(lesson.slot),
                       QString::number(lesson.pauseMs)}
        .join(Separator);
}

// Nothing on any field out of form, so one bad field drops the whole row; the fields are tested in
// file order.
std::optional<Lesson> fromText(const QString& text)
{
    // No row is longer ("off|1111111|23:59|120|list|10000"): a longer text is
    // turned away before it is taken apart.
    constexpr qsizetype LongestRow = 40;
    if (text.size() > LongestRow)
        return std::nullopt;
    const QStringList parts = text.split(Separator);
    if (parts.size() != 6)
        return std::nullopt;
    Lesson lesson;
    if (parts[0] == QLatin1String("on"))
        lesson.enabled = true;
    else if (parts[0] == QLatin1String("off"))
        lesson.enabled = false;
    else
        return std::nullopt;

    // Static, so the pattern is built once and shared by every call.
    static const QRegularExpression dayPattern(QStringLiteral("^[01]{7}$"));
    if (!dayPattern.match(parts[1]).hasMatch())
        return std::nullopt;
    // Cleared first so only the flags in the text are set: character i of the field becomes bit i
    // of days, the same bit DayChoice gives its i-th box.
    lesson.days = 0;
    for (int day = 0; day < 7; ++day) {
        if (parts[1][day] == QLatin1Char('1'))
            lesson.days |= static_cast<quint8>(1 << day);
    }

    const QTime start = QTime::fromString(parts[2], QStringLiteral("HH:mm"));
    // The round trip keeps only the exact two-digit form toText writes; "24:00" never reads, since
    // QTime has no such time.
    if (!start.isValid() || start.toString(QStringLiteral("HH:mm")) != parts[2])
        return std::nullopt;
    lesson.start = start;

    const auto minutes = number(parts[3], Lesson::MinMinutes, Lesson::MaxMinutes);
    // "list" stands for Lesson::PlayList; otherwise the slot must be 1 to 8, the same eight slots
    // the window offers.
    const auto slot = parts[4] == QLatin1String("list") ? std::optional<int>(Lesson::PlayList)
                                                        : number(parts[4], 1, 8);
    const auto pause = number(parts[5], 0, Lesson::MaxPauseMs);
    // All three are read before any is tested, so a row with several bad numbers is dropped once
    // and reported once.
    if (!minutes || !slot || !pause)
        return std::nullopt;
    lesson.minutes = *minutes;
    lesson.slot = *slot;
    lesson.pauseMs = *pause;
    return lesson;
}

// Gathers the rows by number first, so lessons come out in row order whatever order the store
// lists its entries in; keys with empty values are passed over and never reported.
Read read(const SettingsStore& settings)
{
    // The section in one look, each value read once.
    std::array<QString, Lesson::MaxRows> rows;
    QStringList others;
    for (const auto& [key, text] : settings.entries(section())) {
        if (text.isEmpty())
            continue;
        // Keys outside lesson1 to the last row, such as "lesson21", "lesson01" or "title", give 0
        // and go to the report.
        if (const int row = rowOf(key); row > 0)
            rows[row - 1] = text;
        else
            others.append(SettingsReport::quoted(key, text));
    }
    Read result;
    for (int row = 1; row <= Lesson::MaxRows; ++row) {
        const QString& text = rows[row - 1];
        // Gaps are closed up: lesson1 and lesson3 with no lesson2 give two lessons, which write
        // then stores as lesson1 and lesson2.
        if (text.isEmpty())
            continue;
        if (const auto lesson = fromText(text))
            result.lessons.append(*lesson);
        else
            result.skipped.append(
                SettingsReport::quoted(QStringLiteral("lesson") + QString::number(row), text));
    }
    // Rows past the last the timetable holds, and keys that name no row, are
    // left out like any row that cannot be read: never without a word.
    result.skipped += others;
    return result;
}

// The section is removed before the rows are set, so rows deleted in the window, and rows that
// read skipped, do not stay behind; lessons past the last row are not written at all.
SettingsBatch write(const QList<Lesson>& lessons)
{
    SettingsBatch batch;
    batch.removeSection(section());
    for (int row = 0; row < lessons.size() && row < Lesson::MaxRows; ++row)
        batch.set(section(), QStringLiteral("lesson") + QString::number(row + 1),
                  toText(lessons[row]));
    return batch;
}

} // namespace LessonTimetable
