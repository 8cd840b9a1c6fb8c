// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsReport.h"

#include "LessonSettings.h"
#include "SettingKeys.h"
#include "SettingsStore.h"

#include <algorithm>

namespace {

// The longest a report quotes a line, and how many lines it lists: a box
// with more lays out slowly and shows no more than a screen holds.
constexpr qsizetype LongestQuote = 80;
constexpr qsizetype MostLines = 20;

const QChar LineBreak(13);

QString valueLine(const QString& section, const QString& key, const QString& text,
                  const QString& readAs)
{
    return QLatin1Char('[') + section + QStringLiteral("] ") + SettingsReport::quoted(key, text) +
           QStringLiteral(" is read as ") + readAs;
}

} // namespace

namespace SettingsReport {

QString quoted(const QString& line)
{
    if (line.size() <= LongestQuote)
        return line;
    qsizetype cut = LongestQuote;
    if (line[cut - 1].isHighSurrogate())
        --cut;
    return line.first(cut) + QChar(0x2026);
}

QString quoted(const QString& key, const QString& value)
{
    // One character past the longest quote tells quoted() that the line goes on.
    return quoted(key + QLatin1Char('=') + value.first(std::min(value.size(), LongestQuote + 1)));
}

QStringList valuesNotAsWritten(const SettingsStore& settings)
{
    QStringList lines;
    // An empty value is one never set: it reads as its default, as it always did.
    for (const NumberKey& key : SettingKeys::numbers() + LessonSettings::numbers()) {
        const QString text = settings.read(key.section, key.key);
        if (text.isEmpty())
            continue;
        const NumberRule::Reading reading = key.read(text);
        if (!reading.asWritten)
            lines.append(valueLine(key.section, key.key, text, QString::number(reading.value)));
    }
    const QuietHours quiet = LessonSettings::readQuietHours(settings);
    const QString section = QStringLiteral("quiet");
    for (const QString& key : {QStringLiteral("from"), QStringLiteral("to")}) {
        const QString text = settings.read(section, key);
        if (text.isEmpty() || LessonSettings::isQuietTime(text))
            continue;
        lines.append(valueLine(section, key, text,
                               key == QLatin1String("from")
                                   ? quiet.from.toString(QStringLiteral("HH:mm"))
                                   : quiet.endText()));
    }
    return lines;
}

QString listed(const QStringList& lines, const QString& separator)
{
    if (lines.size() <= MostLines)
        return lines.join(separator);
    return lines.first(MostLines).join(separator) + separator +
           QStringLiteral("and %1 more").arg(lines.size() - MostLines);
}

QString text(const QStringList& skippedLessonRows, const QStringList& values)
{
    QStringList parts;
    if (!skippedLessonRows.isEmpty())
        parts.append(QStringLiteral("These lesson times in the settings file could not be read "
                                    "and are left out:") +
                     LineBreak + listed(skippedLessonRows, LineBreak));
    if (!values.isEmpty())
        parts.append(QStringLiteral("These values in the settings file could not be read as "
                                    "they stand:") +
                     LineBreak + listed(values, LineBreak));
    return parts.join(QString(2, LineBreak));
}

} // namespace SettingsReport
