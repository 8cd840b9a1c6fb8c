// SPDX-License-Identifier: GPL-3.0-or-later
#include "LessonSettings.h"
#include "PhraseLoudness.h"
#include "RepeatLoop.h"
#include "SettingKeys.h"
#include "SettingsBatch.h"
#include "SettingsReport.h"
#include "SoundGate.h"
#include "TestEnvironment.h"

#include <QtTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// A value of the settings file that holds a number is read as that number or
// not at all, never as a number found in it; and a value that is not read as
// it stands is told in the report the program shows once at start.
class TestSettingsReport : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before each test function and before each data row, so every row starts
    // from a new TestEnvironment and the old one is destroyed here.
    void init();
    void numbersReadAsNumbers_data();
    void numbersReadAsNumbers();
    void aHugeCountOfSoundReachesTheLimit();
    void quietHoursReadFromTheFile_data();
    void quietHoursReadFromTheFile();
    void quietHoursAllDayNeverOpen();
    void aLineIsQuotedByItsStart_data();
    void aLineIsQuotedByItsStart();
    void theReportNamesEveryKind();

private:
    // The number as the part of the program that uses it reads it.
    int readAs(const QString& section, const QString& key) const;

    std::unique_ptr<TestEnvironment> m_env;
};

void TestSettingsReport::init()
{
    m_env = std::make_unique<TestEnvironment>();
}

// Each key is read through the same call the program uses for it, so a row checks what that code
// actually gets from the text. A section and key pair with no reader aborts the whole run with
// qFatal, so a row can never pass by comparing against nothing.
int TestSettingsReport::readAs(const QString& section, const QString& key) const
{
    const SettingsStore& settings = m_env->settings;
    if (section == u"journal" && key == u"forget")
        return settings.value(SettingKeys::journalForgetMonths());
    if (section == u"listen" && key == u"clipsmb")
        return settings.value(SettingKeys::listenClipsMegabytes());
    if (section == u"listen" && key == u"afterlesson")
        return settings.value(SettingKeys::listenAfterLessonMinutes());
    if (section == u"loudness" && key == u"volume3")
        return PhraseLoudness::volume(settings, 3);
    if (section == u"limit" && key == u"minutes")
        return LessonSettings::readDailyLimit(settings).minutes;
    if (section == u"limit" && key == u"used")
        return settings.value(LessonSettings::limitUsedSeconds());
    qFatal("no reader for [%s] %s", qPrintable(section), qPrintable(key));
}

// Each row writes `text` as it stands, expects `number` from readAs, and expects exactly one
// report entry when `reported` is true and none when it is false.
void TestSettingsReport::numbersReadAsNumbers_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("reported");
    const auto row = [](const char* name, const char* section, const char* key, const char* text,
                        int number, bool reported) {
        QTest::newRow(name) << QString::fromUtf8(section) << QString::fromUtf8(key)
                            << QString::fromUtf8(text) << number << reported;
    };
    // Months the journal keeps; 0 and anything unread keep everything.
    row("forget: twelve", "journal", "forget", "12", 12, false);
    // Blanks around the digits are read and not reported, unlike the thousands blank in "1 024".
    row("forget: blanks around", "journal", "forget", " 6 ", 6, false);
    row("forget: none", "journal", "forget", "0", 0, false);
    // An exponent is not read as a power of ten: "1e9" gives 0 and is reported.
    row("forget: an exponent", "journal", "forget", "1e9", 0, true);
    // Out of range here gives 0, where clips and minutes after a lesson are clamped to their
    // bounds.
    row("forget: huge", "journal", "forget", "999", 0, true);
    row("forget: negative", "journal", "forget", "-5", 0, true);
    // Room for clips, megabytes, within 10 to 100000.
    row("clips: digits", "listen", "clipsmb", "200", 200, false);
    // 1024 is also what an exponent, a unit, a fraction and a negative give for this key, so the
    // comma is not read as a thousands separator. The value is simply not read.
    row("clips: a thousands comma", "listen", "clipsmb", "1,024", 1024, true);
    row("clips: a thousands blank", "listen", "clipsmb", "1 024", 1024, true);
    row("clips: an exponent", "listen", "clipsmb", "2e3", 1024, true);
    row("clips: a unit", "listen", "clipsmb", "2GB", 1024, true);
    row("clips: a fraction", "listen", "clipsmb", "1.5", 1024, true);
    row("clips: below the least", "listen", "clipsmb", "5", 10, true);
    // A value too large for an int is clamped to 100000 and does not overflow.
    row("clips: huge", "listen", "clipsmb", "99999999999999999999999", 100000, true);
    row("clips: negative", "listen", "clipsmb", "-3", 1024, true);
    // Minutes of listening after a lesson, within 1 to 120.
    row("after a lesson: thirty", "listen", "afterlesson", "30", 30, false);
    row("after a lesson: an exponent", "listen", "afterlesson", "2e3", 15, true);
    row("after a lesson: huge", "listen", "afterlesson", "9999", 120, true);
    // A negative is clamped to 1 here, while a negative for clips gives 1024.
    row("after a lesson: negative", "listen", "afterlesson", "-3", 1, true);
    // A phrase's volume, dB, within -12 to 12.
    row("volume: softer", "loudness", "volume3", "-6", -6, false);
    row("volume: a unit", "loudness", "volume3", "3dB", 0, true);
    row("volume: huge", "loudness", "volume3", "40", 12, true);
    row("volume: negative beyond", "loudness", "volume3", "-40", -12, true);
    // The daily limit's minutes, 1 to 600; 0 is no limit anyone sets.
    row("limit: ninety", "limit", "minutes", "90", 90, false);
    // Zero is not taken as "no limit": it gives 120 and is reported, like the other rows for this
    // key.
    row("limit: zero", "limit", "minutes", "0", 120, true);
    row("limit: negative", "limit", "minutes", "-5", 120, true);
    row("limit: an exponent", "limit", "minutes", "1e3", 120, true);
    row("limit: huge", "limit", "minutes", "100000", 120, true);
    // Seconds of sound on the stored day: no more than a day holds.
    row("used: ten minutes", "limit", "used", "600", 600, false);
    // 90000 seconds is 25 hours, the longest day one clock change can make.
    row("used: huge", "limit", "used", "9300000000000000", 90000, true);
    row("used: negative", "limit", "used", "-5", 0, true);
    // Trailing text rejects the whole value: "12abc" gives 0, not 12.
    row("used: trailing text", "limit", "used", "12abc", 0, true);
}

void TestSettingsReport::numbersReadAsNumbers()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(bool, reported);
    QVERIFY(m_env->settings.write(section, key, text));
    QTEST(readAs(section, key), "number");
    // The entry is checked to begin with "[section] key=text " only; the trailing blank ends the
    // quoted value, and whatever follows is left unchecked.
    const QStringList told = SettingsReport::valuesNotAsWritten(m_env->settings);
    QCOMPARE(told.size(), reported ? 1 : 0);
    if (reported)
        QVERIFY2(told[0].startsWith(u"[%1] %2=%3 "_s.arg(section, key, text)), qPrintable(told[0]));
}

// A count of seconds beyond any day's is a day's: the limit is reached, never
// turned off by a number that overflows.
void TestSettingsReport::aHugeCountOfSoundReachesTheLimit()
{
    // Today is read from the environment's fake clock, so the stored day matches and the stored
    // count is taken as today's.
    const QDate today = m_env->time.now().date();
    QVERIFY(m_env->settings.write(u"limit"_s, u"on"_s, u"1"_s));
    QVERIFY(m_env->settings.write(u"limit"_s, u"minutes"_s, u"120"_s));
    // The day and the used seconds go to the data store, while the switch and the minutes go to
    // the settings.
    QVERIFY(m_env->data.write(u"limit"_s, u"day"_s, today.toString(Qt::ISODate)));
    QVERIFY(m_env->data.write(u"limit"_s, u"used"_s, u"9300000000000000"_s));
    RepeatLoop loop(m_env->fakeAudio, m_env->time, m_env->settings);
    SoundGate gate(m_env->settings, m_env->data, m_env->time, loop);
    QCOMPARE(gate.state(), SoundGate::State::DailyLimit);
    // soundToday is in milliseconds: the stored count clamped to 90000 seconds gives 90000 × 1000
    // = 90'000'000. That is well over 120 minutes × 60000 = 7'200'000, so the gate is shut.
    QCOMPARE(gate.soundToday(), 90'000'000);
}

void TestSettingsReport::quietHoursReadFromTheFile_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QTime>("at");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<bool>("reported");
    // "24:00" is accepted as the end of the day and not reported. Hours past it are reported, and
    // the end that replaces them covers 06:30 but not 07:30.
    QTest::newRow("the night") << u"20:00"_s << u"07:00"_s << QTime(23, 0) << true << false;
    QTest::newRow("all day: noon") << u"00:00"_s << u"24:00"_s << QTime(12, 0) << true << false;
    QTest::newRow("all day: midnight") << u"00:00"_s << u"24:00"_s << QTime(0, 0) << true << false;
    QTest::newRow("all day: its last minute")
        << u"00:00"_s << u"24:00"_s << QTime(23, 59) << true << false;
    QTest::newRow("to the end of the day: before it")
        << u"22:00"_s << u"24:00"_s << QTime(23, 30) << true << false;
    // An end of 24:00 does not wrap past midnight, so 00:30 lies outside 22:00 to 24:00.
    QTest::newRow("to the end of the day: after it")
        << u"22:00"_s << u"24:00"_s << QTime(0, 30) << false << false;
    QTest::newRow("no such hour: the default end")
        << u"20:00"_s << u"25:00"_s << QTime(6, 30) << true << true;
    QTest::newRow("past the end of the day: the default end")
        << u"20:00"_s << u"24:01"_s << QTime(7, 30) << false << true;
}

void TestSettingsReport::quietHoursReadFromTheFile()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QTime, at);
    QFETCH(bool, reported);
    QVERIFY(m_env->settings.write(u"quiet"_s, u"on"_s, u"1"_s));
    QVERIFY(m_env->settings.write(u"quiet"_s, u"from"_s, from));
    QVERIFY(m_env->settings.write(u"quiet"_s, u"to"_s, to));
    // Each quiet row turns the switch on first, so the times are actually applied.
    const QuietHours quiet = LessonSettings::readQuietHours(m_env->settings);
    QTEST(quiet.contains(at), "quiet");
    QCOMPARE(SettingsReport::valuesNotAsWritten(m_env->settings).size(), reported ? 1 : 0);
    // Written back as they were read: the end of the day stays the end of the day.
    SettingsBatch batch;
    // addTo takes both the quiet hours and a daily limit, so the limit as currently read is passed
    // along with them.
    LessonSettings::addTo(batch, quiet, LessonSettings::readDailyLimit(m_env->settings));
    QVERIFY(m_env->settings.apply(batch));
    QCOMPARE(LessonSettings::readQuietHours(m_env->settings), quiet);
    // Only a value read as written is compared as text. A reported one was replaced when read, so
    // it cannot come back as written.
    if (!reported)
        QCOMPARE(m_env->settings.read(u"quiet"_s, u"to"_s), to);
}

// Quiet hours from 00:00 to 24:00 hold through midnight, day after day.
void TestSettingsReport::quietHoursAllDayNeverOpen()
{
    QVERIFY(m_env->settings.write(u"quiet"_s, u"on"_s, u"1"_s));
    QVERIFY(m_env->settings.write(u"quiet"_s, u"from"_s, u"00:00"_s));
    QVERIFY(m_env->settings.write(u"quiet"_s, u"to"_s, u"24:00"_s));
    RepeatLoop loop(m_env->fakeAudio, m_env->time, m_env->settings);
    SoundGate gate(m_env->settings, m_env->data, m_env->time, loop);
    // The spy records every state change. A count of zero shows the gate never opened, even for an
    // instant, at midnight.
    QSignalSpy changed(&gate, &SoundGate::stateChanged);
    QCOMPARE(gate.state(), SoundGate::State::QuietHours);
    // Fifty hours of one-hour steps cross midnight twice.
    for (int hour = 0; hour < 50; ++hour) {
        m_env->time.advance(1h);
        QCOMPARE(gate.state(), SoundGate::State::QuietHours);
    }
    QCOMPARE(changed.size(), 0);
}

void TestSettingsReport::aLineIsQuotedByItsStart_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("quoted");
    // Eight characters of "lesson1=" plus 72 gives exactly 80, the longest line quoted whole.
    const QString eighty = u"lesson1="_s + QString(72, u'x');
    QTest::newRow("short: whole") << u"lesson1=on|1111111|25:61|15|1|1000"_s
                                  << u"lesson1=on|1111111|25:61|15|1|1000"_s;
    QTest::newRow("eighty: whole") << eighty << eighty;
    QTest::newRow("eighty-one: cut") << eighty + u'y' << eighty + u'\u2026';
    // However long the line, the quote is its first 80 characters and one ellipsis.
    QTest::newRow("200 kB: cut") << eighty + QString(200'000, u'y') << eighty + u'\u2026';
    // A character of two UTF-16 units is never halved.
    const QString bird = u"\U0001F426"_s;
    // With 79 units before it, the two-unit character would span units 80 and 81. It is dropped
    // whole, leaving 79 units and the ellipsis.
    const QString seventyNine = u"lesson1="_s + QString(71, u'x');
    QTest::newRow("a wide character at the cut")
        << seventyNine + bird + u'y' << seventyNine + u'\u2026';
}

void TestSettingsReport::aLineIsQuotedByItsStart()
{
    QFETCH(QString, line);
    QTEST(SettingsReport::quoted(line), "quoted");
}

// One report for every kind of line not read as it stands, each quoted by
// its start.
void TestSettingsReport::theReportNamesEveryKind()
{
    QVERIFY(m_env->settings.write(u"listen"_s, u"clipsmb"_s, u"2GB"_s));
    // The value is ten thousand nines, so the line in the file is far longer than any quote.
    QVERIFY(m_env->settings.write(u"journal"_s, u"forget"_s, QString(10'000, u'9')));
    const QString report =
        SettingsReport::text(QStringList{u"lesson1=on|1111111|25:61|15|1|1000"_s},
                             SettingsReport::valuesNotAsWritten(m_env->settings));
    QVERIFY(report.contains(u"lesson1=on|1111111|25:61|15|1|1000"_s));
    QVERIFY(report.contains(u"[listen] clipsmb=2GB "_s));
    // The file's line is "forget=999...": its first 80 characters.
    QVERIFY(report.contains(u"[journal] forget="_s + QString(80 - 7, u'9') + u'\u2026'));
    // Quoting keeps the report short even though one value is ten thousand characters long.
    QVERIFY2(report.size() < 600, qPrintable(report));
    // Nothing to report gives an empty text.
    QCOMPARE(SettingsReport::text({}, {}), QString());
}

QTEST_MAIN(TestSettingsReport)
#include "TestSettingsReport.moc"
