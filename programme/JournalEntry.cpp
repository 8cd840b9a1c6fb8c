// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalEntry.h"

#include <array>
#include <utility>

namespace Journal {
namespace {

// Pairs of an enum value and the text stored for it, searched one by one in either direction.
template <typename E, std::size_t N> using Table = std::array<std::pair<E, const char*>, N>;

// valueIn matches stored text exactly, so changing a text here would make rows written with the
// old one read as unknown.
constexpr Table<Source, 3> SourceCodes{{
    {Source::Hand, "hand"},
    {Source::Programme, "programme"},
    {Source::Lesson, "lesson"},
}};
// One entry for each of the nine Ending values, so codeIn finds every one of them.
constexpr Table<Ending, 9> EndingCodes{{
    {Ending::StopButton, "stop button"},
    {Ending::OtherPhrase, "other phrase"},
    {Ending::MenuCommand, "menu command"},
    {Ending::PhaseEnd, "phase end"},
    {Ending::LessonEnd, "lesson end"},
    {Ending::QuietHours, "quiet hours"},
    {Ending::DailyLimit, "daily limit"},
    {Ending::Quit, "quit"},
    {Ending::CrashRecovered, "crash recovered"},
}};
// "quiet hours" and "daily limit" also appear among the endings; the tables are searched apart, so
// the same text causes no clash.
constexpr Table<MissedWhy, 5> MissedCodes{{
    {MissedWhy::NotRunning, "not running"},
    {MissedWhy::SoundBusy, "sound busy"},
    {MissedWhy::RecorderOpen, "recorder open"},
    {MissedWhy::QuietHours, "quiet hours"},
    {MissedWhy::DailyLimit, "daily limit"},
}};

// The first entry with the value wins; a value missing from the table gives an empty string.
template <typename E, std::size_t N> QString codeIn(const Table<E, N>& table, E value)
{
    for (const auto& [e, text] : table) {
        if (e == value)
            return QString::fromLatin1(text);
    }
    return {};
}

// Exact, case-sensitive comparison; text in no entry gives nullopt.
template <typename E, std::size_t N>
std::optional<E> valueIn(const Table<E, N>& table, const QString& text)
{
    for (const auto& [e, code] : table) {
        if (text == QLatin1String(code))
            return e;
    }
    return std::nullopt;
}

} // namespace

QString code(Source source)
{
    return codeIn(SourceCodes, source);
}
QString code(Ending ending)
{
    return codeIn(EndingCodes, ending);
}
QString code(MissedWhy why)
{
    return codeIn(MissedCodes, why);
}
std::optional<Source> sourceFromCode(const QString& text)
{
    return valueIn(SourceCodes, text);
}
std::optional<Ending> endingFromCode(const QString& text)
{
    return valueIn(EndingCodes, text);
}
std::optional<MissedWhy> missedFromCode(const QString& text)
{
    return valueIn(MissedCodes, text);
}

// Labels are display text only and are never read back, unlike the codes.
QString label(Source source)
{
    switch (source) {
    case Source::Hand:
        return QStringLiteral("By hand");
    case Source::Programme:
        return QStringLiteral("Programme");
    case Source::Lesson:
        return QStringLiteral("Lesson");
    }
    // Reached only for a value outside the enumerators, such as an integer cast to Source; it
    // gives an empty label.
    return {};
}

QString label(Ending ending)
{
    switch (ending) {
    case Ending::StopButton:
        return QStringLiteral("Stopped");
    case Ending::OtherPhrase:
        return QStringLiteral("Another phrase");
    case Ending::MenuCommand:
        return QStringLiteral("Menu command");
    case Ending::PhaseEnd:
        return QStringLiteral("Play phase over");
    case Ending::LessonEnd:
        return QStringLiteral("Lesson over");
    case Ending::QuietHours:
        return QStringLiteral("Quiet hours");
    case Ending::DailyLimit:
        return QStringLiteral("Daily limit");
    case Ending::Quit:
        return QStringLiteral("Parlavo closed");
    case Ending::CrashRecovered:
        return QStringLiteral("Parlavo ended unexpectedly");
    }
    // As for Source, a value outside the enumerators gives an empty label.
    return {};
}

QString label(MissedWhy why)
{
    switch (why) {
    case MissedWhy::NotRunning:
        return QStringLiteral("Parlavo was not running");
    case MissedWhy::SoundBusy:
        return QStringLiteral("Other sound was playing");
    case MissedWhy::RecorderOpen:
        return QStringLiteral("The recorder was open");
    case MissedWhy::QuietHours:
        return QStringLiteral("Quiet hours");
    case MissedWhy::DailyLimit:
        return QStringLiteral("Daily limit reached");
    }
    // As for Source, a value outside the enumerators gives an empty label.
    return {};
}

} // namespace Journal
