// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalCsv.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

namespace JournalCsv {

QString field(const QString& text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    // Quoted when the text holds any comma, double quote, carriage return or line feed.
    bool quote = false;
    for (QChar c : text)
        quote = quote || special.contains(c);
    if (!quote)
        return text;
    QString quoted = text;
    // Inner quotes are doubled: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString inert(const QString& text)
{
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    // An empty text stays empty; "-x" becomes "'-x".
    if (text.isEmpty() || !formulaStart.contains(text.front()))
        return text;
    return QLatin1Char('\'') + text;
}

QString localTime(qint64 ms, int utcOffsetSecs)
{
    // The offset is fixed, not a zone's rules: 7200 seconds prints as +02:00.
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone(utcOffsetSecs)).toString(Qt::ISODate);
}

namespace {

// The start is kept beside the fields only to order the rows.
struct Row {
    qint64 startMs;
    QStringList fields;
};

QString line(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted.append(field(f));
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

} // namespace

QByteArray document(const QList<Journal::Stretch>& stretches,
                    const QList<Journal::MissedLesson>& missed,
                    const QList<Journal::HeardAttempt>& heard)
{
    QList<Row> rows;
    for (const Journal::Stretch& s : stretches) {
        // 90000 ms of sound gives "1.50" minutes; the ended column says "Still playing" for an
        // open stretch, else its ending's label, else nothing, and the score column stays empty.
        rows.append({s.startMs,
                     {QStringLiteral("sound"), localTime(s.startMs, s.utcOffsetSecs),
                      localTime(s.endMs, s.utcOffsetSecs),
                      QString::number((s.endMs - s.startMs) / 60000.0, 'f', 2), inert(s.phrase),
                      inert(s.file), QString::number(s.slot), Journal::label(s.source),
                      s.open     ? QStringLiteral("Still playing")
                      : s.ending ? Journal::label(*s.ending)
                                 : QString(),
                      QString::number(s.pauseMs / 1000.0, 'f', 1), QString()}});
    }
    for (const Journal::MissedLesson& m : missed) {
        // A missed lesson has no length, so its minutes are "0.00"; slot 0 is left empty.
        rows.append({m.startMs,
                     {QStringLiteral("missed lesson"), localTime(m.startMs, m.utcOffsetSecs),
                      localTime(m.endMs, m.utcOffsetSecs), QStringLiteral("0.00"), inert(m.phrase),
                      QString(), m.slot == 0 ? QString() : QString::number(m.slot),
                      Journal::label(Journal::Source::Lesson), Journal::label(m.why), QString(),
                      QString()}});
    }
    for (const Journal::HeardAttempt& h : heard) {
        // The end is the start plus the attempt's length; the file column holds the clip, and
        // slot, source, ended and pause stay empty.
        rows.append(
            {h.startMs,
             {QStringLiteral("heard"), localTime(h.startMs, h.utcOffsetSecs),
              localTime(h.startMs + h.lengthMs, h.utcOffsetSecs),
              QString::number(h.lengthMs / 60000.0, 'f', 2), inert(h.phrase), inert(h.clip),
              QString(), QString(), QString(), QString(), QString::number(h.score, 'f', 2)}});
    }
    // Stable, so rows with the same start stay in the order they were added: stretches, then
    // missed lessons, then attempts.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.startMs < b.startMs; });
    // Eleven column names, one for each of the eleven fields every row carries.
    QString text =
        line({QStringLiteral("kind"), QStringLiteral("start"), QStringLiteral("end"),
              QStringLiteral("minutes"), QStringLiteral("phrase"), QStringLiteral("file"),
              QStringLiteral("slot"), QStringLiteral("source"), QStringLiteral("ended"),
              QStringLiteral("pause_seconds"), QStringLiteral("score")});
    for (const Row& row : rows)
        text += line(row.fields);
    return text.toUtf8();
}

} // namespace JournalCsv
