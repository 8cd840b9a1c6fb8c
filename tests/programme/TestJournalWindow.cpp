// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalChart.h"
#include "JournalCsv.h"
#include "JournalDatabase.h"
#include "JournalKeeper.h"
#include "JournalService.h"
#include "JournalWindow.h"
#include "JournalWriter.h"
#include "PhraseSlots.h"
#include "RepeatLoop.h"
#include "SettingKeys.h"
#include "TestEnvironment.h"
#include "WindowFit.h"

#include <QBarSet>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Tests the journal window, its chart and CSV export against a journal seeded on disk, with the
// clock held at 09:00 in Berlin on 1 March 2026. Helpers at the top build stretches and heard
// attempts with fixed fields, so that expected texts, minutes and CSV rows can be written out in
// full. Each test gets a fresh environment in init(), which seeds the database through its own
// connection before the loop, writer and keeper are built on the same path; cleanup() tears them
// down in reverse and fails the test if any dialog problem was recorded. Tests that write more
// rows call flush() on the writer and wait with shown() or QTRY_ until the window has read again.
const QTimeZone Berlin("Europe/Berlin");
const QString Odd = QStringLiteral("Hi, \"bird\"");

// Turns a wall-clock time in Berlin in 2026 into epoch milliseconds; March dates before the 29th
// are +01:00, so 1 March 08:00 is 07:00 UTC.
qint64 at(int month, int day, QTime time)
{
    return QDateTime(QDate(2026, month, day), time, Berlin).toMSecsSinceEpoch();
}

Journal::Stretch stretch(const QString& phrase, qint64 from, qint64 to)
{
    // Every stretch gets an offset of 3600 seconds, slot 1, a 1000 ms pause and the file
    // /data/<phrase>.wav; the CSV rows below expect exactly these as "+01:00", "1", "1.0" and
    // "/data/Hello.wav".
    Journal::Stretch s;
    s.startMs = from;
    s.endMs = from;
    s.utcOffsetSecs = 3600;
    s.phrase = phrase;
    s.file = QStringLiteral("/data/") + phrase + QStringLiteral(".wav");
    s.slot = 1;
    s.pauseMs = 1000;
    s.endMs = to;
    return s;
}

// "Hello@2026-03-29T03:30:00+02:00": an attempt like Hello at that instant;
// nothing before the "@": like none of the phrases.
Journal::HeardAttempt heard(const QString& text)
{
    // section('@', 0, 0) keeps what comes before the first "@", so "@..." gives an empty phrase,
    // which is the attempt like none.
    Journal::HeardAttempt h;
    h.phrase = text.section('@', 0, 0);
    // Parsed with its own offset, so a test can pick either side of a clock change, such as
    // 02:30+02:00 and 02:30+01:00 on 25 October.
    const QDateTime when = QDateTime::fromString(text.section('@', 1), Qt::ISODate);
    h.startMs = when.toMSecsSinceEpoch();
    h.utcOffsetSecs = when.offsetFromUtc();
    // With 1200 ms and a score of 0.87, an attempt at 08:00:30 is expected to end at 08:00:31 in
    // the CSV, to last 0.02 minutes, and to show as "1.2" and "87 %" in the heard table.
    h.lengthMs = 1200;
    h.score = 0.87;
    h.clip = QStringLiteral("/nowhere/clip.flac");
    h.clipBytes = 100;
    return h;
}

QStringList lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Splitting on CRLF leaves an empty last element when the file ends with CRLF, which is why
    // the export test expects one more row than it wrote; an unopenable file gives an empty list.
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
}

} // namespace

// The window on a journal with a few days in it, on virtual time: it is
// 1 March 2026, 09:00 in Berlin.
class TestJournalWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void theChartShowsMinutesPerDayAndPhrase();
    void aPhraseKeepsItsColourFromRunToRun();
    void theDayTableShowsStretchesAndMissedLessons();
    void spansFollowTheChoice();
    void whatSoundsNowIsShownAndTheWindowFollowsTheWriter();
    void whatIsWrittenWhileTheWindowReadsIsShown();
    void aDayChosenWhileTheSpanIsReadShowsBoth();
    void exportWritesTheSpanAsCsvAndTheChartAsPng();
    void csvQuotesAsSpreadsheetsRead();
    void csvLeavesNoFormula_data();
    void csvLeavesNoFormula();
    void csvNumbersStayNumbers();
    void forgettingOldEntriesIsAStoredChoice();
    void anUnreadableJournalSaysSo();
    void theCurveCountsAttemptsPerDay_data();
    void theCurveCountsAttemptsPerDay();
    void theHeardListPlaysKeepsAndDeletes();
    void aBusyDayIsListedAPageAtATime_data();
    void aBusyDayIsListedAPageAtATime();
    void theWindowFitsALaptopScreen();

private:
    // Writes the fixed journal through a connection of its own; called from init() before the
    // writer exists.
    void seed();
    // Adds heard attempts through another connection, so the window only learns of them when it
    // reads.
    void addHeard(const QList<Journal::HeardAttempt>& attempts);
    // The button the window put into a cell of the heard table, or null if that cell holds none or
    // something else.
    QToolButton* heardButton(int row, int column) const;
    bool open();
    // Until the window shows the latest reading it asked for.
    bool shown() const;
    // The bar values for one phrase on the stacked chart, one per shown day, rounded to
    // hundredths.
    QList<qreal> valuesOf(const QString& phrase) const;

    // Holds the fake clock, audio, settings, screen and dialogs every other member is built on, so
    // it is made first and reset last.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<RepeatLoop> m_loop;
    std::unique_ptr<JournalWriter> m_writer;
    std::unique_ptr<JournalKeeper> m_keeper;
    // A QPointer, so cleanup() can delete the window even if a test never opened one.
    QPointer<JournalWindow> m_window;
    // The journal's database path in the program folder, shared by the writer, the seed and any
    // reader a test opens.
    QString m_path;
};

void TestJournalWindow::init()
{
    m_env = std::make_unique<TestEnvironment>();
    // The clock stands at 09:00 on 1 March 2026, so the default span runs from 23 February to 1
    // March.
    m_env->time = FakeTimeSource(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Berlin));
    m_context = std::make_unique<AppContext>(m_env->context());
    PhraseSlots::write(m_env->settings, 1, QStringLiteral("Hello"), m_env->file("Hello.wav"));
    // A one-second sound for slot 1; the loop in whatSoundsNow plays this slot.
    m_env->fakeAudio.lengths[m_env->file("Hello.wav")] = 1000;
    m_path = JournalService::pathIn(m_env->programDir);
    // Seeding comes before the writer and keeper are built on the same path.
    seed();
    m_loop = std::make_unique<RepeatLoop>(m_env->fakeAudio, m_env->time, m_env->settings);
    m_writer = std::make_unique<JournalWriter>(m_path, m_env->time);
    m_keeper = std::make_unique<JournalKeeper>(*m_writer, *m_loop, m_env->settings, m_env->time);
    m_env->time.setZone(Berlin);
}

void TestJournalWindow::cleanup()
{
    // The window goes first, since it was given references to the context, writer and keeper; the
    // rest go in the reverse of the order init() made them.
    delete m_window;
    m_keeper.reset();
    m_writer.reset();
    m_loop.reset();
    m_context.reset();
    // Any problem a fake dialog recorded, such as a message no test answered, fails the test here.
    QVERIFY2(m_env->dialogs.problems().isEmpty(), qPrintable(m_env->dialogs.problems().join("; ")));
    m_env.reset();
}

void TestJournalWindow::seed()
{
    JournalDatabase db(m_path, QStringLiteral("seed"));
    QVERIFY(db.openForWriting().ok());
    // Each stretch is begun and ended at once, with the stop button as its ending, which the table
    // and CSV show as "Stopped".
    const auto add = [&](const Journal::Stretch& s) {
        const qint64 id = db.beginStretch(s);
        QVERIFY(db.endStretch(id, s.endMs, Journal::Ending::StopButton));
    };
    // 1 January lies outside both the default seven-day span and the last month, but inside the
    // chosen span from 31 December that spansFollowTheChoice expects to total 45 minutes of Hello.
    add(stretch("Hello", at(1, 1, {9, 0}), at(1, 1, {9, 30})));   // two months ago
    add(stretch("Hello", at(2, 27, {9, 0}), at(2, 27, {9, 10}))); // 10 min
    // Crosses midnight: the chart counts 10 minutes on 28 February and 20 on 1 March, and the day
    // table of 1 March lists it first, at 23:50:00.
    add(stretch(Odd, at(2, 28, {23, 50}), at(3, 1, {0, 20})));    // 10 + 20 min
    add(stretch("Hello", at(3, 1, {8, 0}), at(3, 1, {8, 5})));    // 5 min
    // A missed lesson from 07:00 to 07:15 on 1 March, slot 1, because the program was not running;
    // the day table colours its row.
    QVERIFY(db.addMissed({0, at(3, 1, {7, 0}), at(3, 1, {7, 15}), 3600, QStringLiteral("Hello"), 1,
                          Journal::MissedWhy::NotRunning}));
}

void TestJournalWindow::addHeard(const QList<Journal::HeardAttempt>& attempts)
{
    JournalDatabase db(m_path, QStringLiteral("heard-seed"));
    QVERIFY(db.openForWriting().ok());
    for (const Journal::HeardAttempt& h : attempts)
        QVERIFY(db.addHeard(h) != 0);
}

QToolButton* TestJournalWindow::heardButton(int row, int column) const
{
    // cellWidget() is cast, so a cell without a tool button gives null, which
    // aBusyDayIsListedAPageAtATime uses as a check.
    return qobject_cast<QToolButton*>(m_window->form().heardTable->cellWidget(row, column));
}

bool TestJournalWindow::open()
{
    // The window is not parented; cleanup() deletes it through the QPointer.
    m_window = new JournalWindow(*m_context, *m_writer, *m_keeper);
    m_window->show();
    return shown();
}

bool TestJournalWindow::shown() const
{
    // qWaitFor runs the event loop until the window stops reading or its timeout ends, and returns
    // false in that case, so QVERIFY(shown()) fails rather than hangs.
    return QTest::qWaitFor([this] { return !m_window->isReading(); });
}

QList<qreal> TestJournalWindow::valuesOf(const QString& phrase) const
{
    // Series 0 is taken to be the stacked bars; if it is anything else the loop runs over no sets
    // and the result is empty, as it is for an unknown phrase.
    const auto* series =
        qobject_cast<QStackedBarSeries*>(m_window->form().chart->chart()->series().value(0));
    for (QBarSet* set : series ? series->barSets() : QList<QBarSet*>{}) {
        if (set->label() == phrase) {
            QList<qreal> values;
            for (int i = 0; i < set->count(); ++i)
                values.append(std::round(set->at(i) * 100) / 100);
            return values;
        }
    }
    return {};
}

void TestJournalWindow::theChartShowsMinutesPerDayAndPhrase()
{
    QVERIFY(open());
    const auto [first, last] = m_window->span();
    // The default span is the seven days ending today: 23 February to 1 March.
    QCOMPARE(first, QDate(2026, 2, 23));
    QCOMPARE(last, QDate(2026, 3, 1));
    // The window is expected to order Odd, with 30 minutes in the span, ahead of Hello with 15.
    QCOMPARE(m_window->form().chart->phrases(), (QStringList{Odd, "Hello"}));
    // Index 4 is 27 February with 10 minutes, index 6 is 1 March with 5; the 30 minutes of 1
    // January fall outside.
    QCOMPARE(valuesOf("Hello"), (QList<qreal>{0, 0, 0, 0, 10, 0, 5}));
    // The midnight stretch splits 10 minutes on 28 February (index 5) and 20 on 1 March (index 6).
    QCOMPARE(valuesOf(Odd), (QList<qreal>{0, 0, 0, 0, 0, 10, 20}));
    // The tooltip text for Hello on day 6: its 5 minutes plus Odd's 20 give 25 for all phrases
    // that day.
    QCOMPARE(m_window->form().chart->figures("Hello", 6),
             QLocale().toString(QDate(2026, 3, 1), QLocale::LongFormat) +
                 "\nHello: 5.0 min\nAll phrases that day: 25.0 min");
    QTableWidget* totals = m_window->form().totalsTable;
    QCOMPARE(totals->rowCount(), 2);
    QCOMPARE(totals->item(0, 0)->text(), Odd);
    QCOMPARE(totals->item(0, 1)->text(), QStringLiteral("30.0"));
    QCOMPARE(totals->item(1, 1)->text(), QStringLiteral("15.0"));
}

void TestJournalWindow::theDayTableShowsStretchesAndMissedLessons()
{
    QVERIFY(open());
    QTableWidget* table = m_window->form().dayTable;
    QCOMPARE(m_window->form().shownDay->date(), QDate(2026, 3, 1));
    // The day is today by default; its three rows are Odd from 23:50 the night before, the missed
    // lesson at 07:00 and Hello at 08:00.
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("23:50:00"));
    QCOMPARE(table->item(0, 3)->text(), Odd);
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("07:00:00"));
    // Column 5 tells how the row ended, or why a lesson was missed.
    QCOMPARE(table->item(1, 5)->text(), QStringLiteral("Missed: Parlavo was not running"));
    QCOMPARE(table->item(1, 0)->background().color(), JournalWindow::missedColour());
    QCOMPARE(table->item(2, 2)->text(), QStringLiteral("5.0"));
    QCOMPARE(table->item(2, 4)->text(), QStringLiteral("By hand"));
    // Only missed rows are coloured; a stretch row keeps no brush.
    QVERIFY(table->item(2, 0)->background().style() == Qt::NoBrush);

    // A bar clicked picks its day.
    auto* series =
        qobject_cast<QStackedBarSeries*>(m_window->form().chart->chart()->series().value(0));
    QVERIFY(series);
    // Bar set 1 is Hello, since the phrases are ordered Odd then Hello, and bar 4 is 27 February;
    // the click sets the day at once and the reading follows.
    emit series->barSets().value(1)->clicked(4);
    QCOMPARE(m_window->form().shownDay->date(), QDate(2026, 2, 27));
    QVERIFY(shown());
    QCOMPARE(table->rowCount(), 1);
    // Column 1 is the end time: the stretch of 27 February ran from 09:00 to 09:10.
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("09:10:00"));
}

void TestJournalWindow::spansFollowTheChoice()
{
    QVERIFY(open());
    const JournalWindow::Form& f = m_window->form();
    // The date fields are only enabled for the chosen span.
    QVERIFY(!f.spanFrom->isEnabled());
    f.spanChoice->setCurrentIndex(JournalWindow::LastMonth);
    QVERIFY(shown());
    QCOMPARE(m_window->shownDays().size(), 30);
    // Thirty days ending on 1 March start on 31 January: one day of January, 28 of February and 1
    // March.
    QCOMPARE(m_window->shownDays().front().date, QDate(2026, 1, 31));
    f.spanChoice->setCurrentIndex(JournalWindow::ChosenSpan);
    QVERIFY(f.spanFrom->isEnabled());
    f.spanFrom->setDate(QDate(2026, 3, 1));
    // From after To: span() is still expected to give the earlier date first.
    f.spanTo->setDate(QDate(2025, 12, 31)); // the wrong way round
    QCOMPARE(m_window->span(), std::make_pair(QDate(2025, 12, 31), QDate(2026, 3, 1)));
    QVERIFY(shown());
    // 45 minutes of Hello from 31 December to 1 March: 30 on 1 January, 10 on 27 February and 5 on
    // 1 March.
    QCOMPARE(JournalDays::totals(m_window->shownDays()).value("Hello"), 45.0);
    f.spanFrom->setDate(QDate(2020, 1, 1));
    QVERIFY(shown());
    // A span from 2020 to the end of 2025 is longer than the window shows; it is cut to
    // LongestSpanDays, keeping the latest days.
    QCOMPARE(m_window->shownDays().size(), JournalWindow::LongestSpanDays);
    QCOMPARE(m_window->shownDays().back().date, QDate(2025, 12, 31));
}

void TestJournalWindow::whatSoundsNowIsShownAndTheWindowFollowsTheWriter()
{
    QVERIFY(open());
    // Starts a stretch by hand at 09:00; it is still open while the window reads.
    m_loop->play(1, RepeatLoop::Source::Hand);
    m_env->time.advance(90s);
    m_window->reload();
    QVERIFY(shown());
    // 90 seconds playing add 1.5 minutes to the 5 already on 1 March: 6.5.
    QCOMPARE(valuesOf("Hello").last(), 6.5);
    QCOMPARE(m_window->form().dayTable->item(3, 5)->text(), QStringLiteral("Still playing"));
    m_env->time.advance(30s);
    // Stopped at 2 minutes in; after the flush the window is expected to read again on its own,
    // hence QTRY, and show 5 + 2 = 7.0.
    m_loop->stop(RepeatLoop::StopReason::User);
    m_writer->flush();
    QTRY_COMPARE(m_window->form().dayTable->item(3, 5)->text(), QStringLiteral("Stopped"));
    QCOMPARE(valuesOf("Hello").last(), 7.0);
}

void TestJournalWindow::whatIsWrittenWhileTheWindowReadsIsShown()
{
    QVERIFY(open());
    // A reading is under way when the missed lesson is written and flushed; the test expects the
    // window to read again and show it.
    m_window->reload();
    m_writer->addMissed({0, at(3, 1, {8, 30}), at(3, 1, {8, 45}), 3600, QStringLiteral("Hello"), 1,
                         Journal::MissedWhy::NotRunning});
    m_writer->flush();
    QVERIFY(shown());
    QTableWidget* table = m_window->form().dayTable;
    // Sorted by start, the 08:30 lesson comes after the 08:00 stretch, as the fourth row.
    QTRY_COMPARE(table->rowCount(), 4);
    QCOMPARE(table->item(3, 0)->text(), QStringLiteral("08:30:00"));
}

void TestJournalWindow::aDayChosenWhileTheSpanIsReadShowsBoth()
{
    // The day is chosen before the window has shown its first reading: the
    // reading of the day alone must not stand in for the span's. The
    // writer has told all it opened beforehand, so that no reading follows.
    m_writer->flush();
    QCoreApplication::processEvents();
    m_window = new JournalWindow(*m_context, *m_writer, *m_keeper);
    m_window->show();
    // Set before the first reading has been shown; the chart and totals must still show the span
    // and the day table this day.
    m_window->form().shownDay->setDate(QDate(2026, 2, 27));
    QVERIFY(shown());
    QCOMPARE(valuesOf("Hello"), (QList<qreal>{0, 0, 0, 0, 10, 0, 5}));
    QCOMPARE(m_window->form().totalsTable->rowCount(), 2);
    QCOMPARE(m_window->form().dayTable->rowCount(), 1);
    QCOMPARE(m_window->form().dayTable->item(0, 1)->text(), QStringLiteral("09:10:00"));
}

void TestJournalWindow::exportWritesTheSpanAsCsvAndTheChartAsPng()
{
    QVERIFY(open());
    const QString csv = m_env->root.filePath("journal.csv");
    m_env->dialogs.willChooseFile(csv);
    QVERIFY(m_window->exportCsv());
    const QStringList rows = lines(csv);
    // Six rows: the header, three stretches and the missed lesson inside the span, then the empty
    // element left after the final CRLF.
    QCOMPARE(rows.size(), 1 + 4 + 1); // header, 3 stretches and a missed lesson, end
    QCOMPARE(rows[0], QStringLiteral("kind,start,end,minutes,phrase,file,slot,source,ended,"
                                     "pause_seconds,score"));
    // The 1 January stretch is outside the span, so the first data row is 27 February: 10.00
    // minutes and a 1000 ms pause as 1.0 second; the score column is empty for a sound.
    QCOMPARE(rows[1], QStringLiteral("sound,2026-02-27T09:00:00+01:00,2026-02-27T09:10:00+01:00,"
                                     "10.00,Hello,/data/Hello.wav,1,By hand,Stopped,1.0,"));
    QVERIFY(rows[2].startsWith("sound,2026-02-28T23:50:00+01:00"));
    // Rows are in order of start, so the missed lesson at 07:00 on 1 March comes after the stretch
    // begun at 23:50 the day before.
    QVERIFY(rows[3].startsWith("missed lesson,2026-03-01T07:00:00+01:00"));
    QCOMPARE(rows[5], QString());
    QCOMPARE(m_env->dialogs.filesAsked().last().filter, QStringLiteral("CSV files (*.csv)"));

    const QString png = m_env->root.filePath("chart.png");
    m_env->dialogs.willChooseFile(png);
    QVERIFY(m_window->exportChart());
    const QImage image(png, "PNG");
    // The PNG has the chart widget's size in pixels.
    QCOMPARE(image.size(), m_window->form().chart->size());

    // Cancelled: nothing written, nothing said.
    m_env->dialogs.willChooseFile(QString());
    QVERIFY(!m_window->exportCsv());
    // A place that cannot be written: said so.
    m_env->dialogs.willChooseFile(m_env->root.filePath("no/such/folder/j.csv"));
    // The expected message needs an answer queued, or the fake dialogs record a problem.
    m_env->dialogs.willAnswer(Answer::Ok);
    QVERIFY(!m_window->exportCsv());
    QVERIFY(m_env->dialogs.shown().last().text.contains("could not be written"));
}

void TestJournalWindow::csvQuotesAsSpreadsheetsRead()
{
    Journal::Stretch s = stretch(Odd, at(3, 1, {8, 0}), at(3, 1, {8, 1}));
    s.file = QStringLiteral("/data/two\nlines.wav");
    s.ending = Journal::Ending::StopButton;
    // section(CRLF, 1) drops the header and keeps the rest, including the final CRLF.
    const QString text = QString::fromUtf8(JournalCsv::document({s}, {}));
    QCOMPARE(text.section("\r\n", 1),
             QStringLiteral("sound,2026-03-01T08:00:00+01:00,2026-03-01T08:01:00+01:00,1.00,"
                            "\"Hi, \"\"bird\"\"\",\"/data/two\nlines.wav\",1,By hand,Stopped,1.0,"
                            "\r\n"));
    // An attempt heard: its clip as the file, the phrase it is most like or
    // nothing, its score last; each line as many fields as the header.
    Journal::HeardAttempt h = heard(Odd + "@2026-03-01T08:00:30+01:00");
    Journal::HeardAttempt unknown = heard("@2026-03-01T07:00:00+01:00");
    // 90000 ms from 07:00:00 ends at 07:01:30, 1.50 minutes; a score of 0.314 is written as 0.31.
    unknown.lengthMs = 90000;
    unknown.score = 0.314;
    const QStringList rows =
        QString::fromUtf8(JournalCsv::document({s}, {}, {h, unknown})).split("\r\n");
    // The unknown attempt at 07:00 sorts first; its phrase field is empty and source, ending and
    // pause are empty fields, giving as many commas as the header.
    QCOMPARE(rows.value(1), QStringLiteral("heard,2026-03-01T07:00:00+01:00,"
                                           "2026-03-01T07:01:30+01:00,1.50,,/nowhere/clip.flac,"
                                           ",,,,0.31"));
    QVERIFY(rows.value(2).startsWith("sound,"));
    // The phrase holds a comma and quotes, so it is quoted with its quotes doubled; the clip path
    // needs neither.
    QCOMPARE(rows.value(3), QStringLiteral("heard,2026-03-01T08:00:30+01:00,"
                                           "2026-03-01T08:00:31+01:00,0.02,\"Hi, \"\"bird\"\"\","
                                           "/nowhere/clip.flac,,,,,0.87"));
    // Non-ASCII letters alone are not cause for quoting.
    QCOMPARE(JournalCsv::field(QStringLiteral("Grüß dich")), QStringLiteral("Grüß dich"));
}

void TestJournalWindow::csvLeavesNoFormula_data()
{
    QTest::addColumn<QString>("text");
    // The field as the file holds it, for a phrase's name and a file's path.
    QTest::addColumn<QString>("written");
    QTest::newRow("= a link a spreadsheet would follow")
        << QStringLiteral("=HYPERLINK(\"http://x\",\"y\")")
        << QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"");
    QTest::newRow("+ a sum") << QStringLiteral("+1+1") << QStringLiteral("'+1+1");
    QTest::newRow("- a difference") << QStringLiteral("-2+3") << QStringLiteral("'-2+3");
    // A leading minus is escaped even when the whole name reads as a number.
    QTest::newRow("- a name that reads as a number")
        << QStringLiteral("-5") << QStringLiteral("'-5");
    QTest::newRow("@ a function") << QStringLiteral("@SUM(1)") << QStringLiteral("'@SUM(1)");
    QTest::newRow("a tab first") << QStringLiteral("\t=1") << QStringLiteral("'\t=1");
    QTest::newRow("a carriage return first, quoted too")
        << QStringLiteral("\r=1") << QStringLiteral("\"'\r=1\"");
    QTest::newRow("= further in: kept") << QStringLiteral("a=b") << QStringLiteral("a=b");
    QTest::newRow("a plain name: kept") << QStringLiteral("Hello") << QStringLiteral("Hello");
    // An apostrophe already first is not doubled.
    QTest::newRow("an apostrophe first: kept")
        << QStringLiteral("'s up") << QStringLiteral("'s up");
    QTest::newRow("nothing: kept") << QString() << QString();
}

void TestJournalWindow::csvLeavesNoFormula()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    // The same text is used as phrase and file everywhere, so one expected field checks each
    // column that comes from a name.
    Journal::Stretch s = stretch(text, at(3, 1, {8, 0}), at(3, 1, {8, 1}));
    s.file = text;
    s.ending = Journal::Ending::StopButton;
    const Journal::MissedLesson missed{
        0, at(3, 1, {7, 0}), at(3, 1, {7, 15}), 3600, text, 1, Journal::MissedWhy::NotRunning};
    Journal::HeardAttempt h = heard("@2026-03-01T08:00:30+01:00");
    h.phrase = text;
    h.clip = text;
    const QStringList rows =
        QString::fromUtf8(JournalCsv::document({s}, {missed}, {h})).split("\r\n");
    // The missed lesson sorts first at 07:00; its file column is empty and its source is "Lesson".
    QCOMPARE(rows.value(1), "missed lesson,2026-03-01T07:00:00+01:00,2026-03-01T07:15:00+01:00,"
                            "0.00," +
                                written + ",,1,Lesson,Parlavo was not running,,");
    // The sound row has the text twice, as phrase and as file.
    QCOMPARE(rows.value(2), "sound,2026-03-01T08:00:00+01:00,2026-03-01T08:01:00+01:00,1.00," +
                                written + "," + written + ",1,By hand,Stopped,1.0,");
    // The heard row likewise, as phrase and as clip, with 1.2 seconds giving 0.02 minutes.
    QCOMPARE(rows.value(3), "heard,2026-03-01T08:00:30+01:00,2026-03-01T08:00:31+01:00,0.02," +
                                written + "," + written + ",,,,,0.87");
}

void TestJournalWindow::csvNumbersStayNumbers()
{
    // The columns of numbers are written by the program, not taken from a
    // name: a negative figure stays a number a spreadsheet can add up.
    Journal::Stretch backwards = stretch("Hello", at(3, 1, {8, 1}), at(3, 1, {8, 0}));
    backwards.pauseMs = -1500;
    const QStringList rows = QString::fromUtf8(JournalCsv::document({backwards}, {})).split("\r\n");
    // No ending was set on this stretch, so the ended column is empty.
    QCOMPARE(rows.value(1), QStringLiteral("sound,2026-03-01T08:01:00+01:00,"
                                           "2026-03-01T08:00:00+01:00,-1.00,Hello,/data/Hello.wav,"
                                           "1,By hand,,-1.5,"));
}

void TestJournalWindow::forgettingOldEntriesIsAStoredChoice()
{
    QVERIFY(open());
    const JournalWindow::Form& f = m_window->form();
    QVERIFY(!f.forgetOn->isChecked());
    // The months field stays disabled until forgetting is switched on.
    QVERIFY(!f.forgetMonths->isEnabled());
    // The months are set first, so the setting stored on checking is already 1.
    f.forgetMonths->setValue(1);
    f.forgetOn->setChecked(true);
    QCOMPARE(m_env->settings.read(SettingKeys::journalForgetMonths()), QStringLiteral("1"));
    // The forgetting is done through the writer; the flush lets a separate reader see the result.
    m_writer->flush();
    JournalDatabase reader(m_path, QStringLiteral("reader"));
    QVERIFY(reader.openForReading().ok());
    const QList<Journal::Stretch> left = reader.stretches(0, at(12, 31, {0, 0}));
    // One month back from 1 March drops only the stretch of 1 January, leaving the three from 27
    // February onward.
    QCOMPARE(left.size(), 3);
    QCOMPARE(left.front().startMs, at(2, 27, {9, 0}));
    f.forgetOn->setChecked(false);
    // Switching off stores 0 months rather than removing the setting.
    QCOMPARE(m_env->settings.read(SettingKeys::journalForgetMonths()), QStringLiteral("0"));
}

void TestJournalWindow::anUnreadableJournalSaysSo()
{
    // The keeper goes before the writer it was built on.
    m_keeper.reset();
    m_writer.reset();
    // Removes the database together with any companion files sharing its name.
    for (const QString& f : QDir(m_env->programDir).entryList({"journal.db*"}, QDir::Files))
        QFile::remove(m_env->programDir + "/" + f);
    // A folder now stands where the database file should be, so it cannot be opened as one.
    QVERIFY(QDir().mkpath(m_path));
    m_writer = std::make_unique<JournalWriter>(m_path, m_env->time);
    m_keeper = std::make_unique<JournalKeeper>(*m_writer, *m_loop, m_env->settings, m_env->time);
    // The zone is set again after building, as init() does.
    m_env->time.setZone(Berlin);
    QVERIFY(open());
    QVERIFY(m_window->form().status->isVisible());
    QVERIFY(m_window->form().status->text().startsWith("The journal cannot be read now"));
    // The chart still shows its seven empty days, and the day table stays empty.
    QCOMPARE(m_window->shownDays().size(), 7);
    QCOMPARE(m_window->form().dayTable->rowCount(), 0);
}

void TestJournalWindow::theCurveCountsAttemptsPerDay_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("attempts");
    // Per line, the phrase ("" like none) and its count on each day.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no attempts, no lines")
        << QDate(2026, 2, 27) << QDate(2026, 3, 1) << QStringList{} << QStringList{};
    // Hello at 23:59:59 counts on 28 February and at midnight on 1 March; the Feb 26 and Mar 2
    // attempts fall outside the span; the two unknowns land on 28 February.
    QTest::newRow("two phrases and unknown, split at midnight")
        << QDate(2026, 2, 27) << QDate(2026, 3, 1)
        << QStringList{"Hello@2026-02-28T23:59:59+01:00", "Hello@2026-03-01T00:00:00+01:00",
                       "Hello@2026-03-01T08:00:00+01:00", Odd + "@2026-02-27T12:00:00+01:00",
                       "@2026-02-28T10:00:00+01:00",      "@2026-02-28T11:00:00+01:00",
                       "Hello@2026-02-26T23:59:00+01:00", "@2026-03-02T00:00:00+01:00"}
        << QStringList{"Hello: 0 1 2", Odd + ": 1 0 0", ": 0 2 0"};
    // 29 March has 23 hours in Berlin: 00:30+01:00, 03:30+02:00 and 23:59+02:00 all fall on it,
    // giving Hello 3 on the middle day.
    QTest::newRow("the clocks go forward: 23 hours")
        << QDate(2026, 3, 28) << QDate(2026, 3, 30)
        << QStringList{"Hello@2026-03-29T00:30:00+01:00", "Hello@2026-03-29T03:30:00+02:00",
                       "Hello@2026-03-29T23:59:00+02:00", "@2026-03-30T00:00:00+02:00",
                       "Hi@2026-03-28T23:59:00+01:00"}
        << QStringList{"Hello: 0 3 0", "Hi: 1 0 0", ": 0 0 1"};
    // 02:30 occurs twice on 25 October, at +02:00 and +01:00; both are separate instants and both
    // count on that day, with 23:30 making three.
    QTest::newRow("the clocks go back: 25 hours, the hour twice counted once each")
        << QDate(2026, 10, 24) << QDate(2026, 10, 26)
        << QStringList{"Hello@2026-10-25T02:30:00+02:00", "Hello@2026-10-25T02:30:00+01:00",
                       "Hello@2026-10-25T23:30:00+01:00", "@2026-10-26T00:30:00+01:00",
                       "@2026-10-24T23:30:00+02:00"}
        << QStringList{"Hello: 0 3 0", ": 1 0 1"};
}

void TestJournalWindow::theCurveCountsAttemptsPerDay()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, attempts);
    QFETCH(QStringList, expected);
    QList<Journal::HeardAttempt> list;
    for (const QString& text : attempts)
        list.append(heard(text));
    addHeard(list);
    QVERIFY(open());
    const JournalWindow::Form& f = m_window->form();
    // Chosen span with From then To, so each row's dates give a span of exactly three days.
    f.spanChoice->setCurrentIndex(JournalWindow::ChosenSpan);
    f.spanFrom->setDate(from);
    f.spanTo->setDate(to);
    QVERIFY(shown());

    QChart* chart = f.chart->chart();
    QStringList shown;
    for (const QString& line : expected) {
        const QString phrase = line.section(": ", 0, 0);
        // A line is looked up per phrase; an empty phrase is the line for attempts like none.
        const QLineSeries* series = f.chart->attemptsLine(phrase);
        QVERIFY2(series, qPrintable("no line for \"" + phrase + "\""));
        QStringList counts;
        for (const QPointF& p : series->points())
            counts.append(QString::number(p.y()));
        shown.append(phrase + ": " + counts.join(' '));
        // Unknown attempts draw in a fixed grey; a phrase's line is its bar colour made darker.
        QCOMPARE(series->pen().color(), phrase.isEmpty()
                                            ? QColor(110, 110, 110)
                                            : JournalChart::colourOf(phrase).darker(150));
    }
    QCOMPARE(shown, expected);
    int lineCount = 0;
    for (QAbstractSeries* series : chart->series())
        lineCount += qobject_cast<QLineSeries*>(series) ? 1 : 0;
    // Only the expected lines exist: no line for a phrase with no attempt in the span.
    QCOMPARE(lineCount, expected.size());
    const QList<QAbstractAxis*> right = chart->axes(Qt::Vertical);
    // The attempts axis is added on the right only when there are lines; otherwise the minutes
    // axis stands alone.
    QCOMPARE(right.size(), expected.isEmpty() ? 1 : 2);
    if (!expected.isEmpty()) {
        QCOMPARE(right.last()->alignment(), Qt::AlignRight);
        QCOMPARE(right.last()->titleText(), QStringLiteral("Attempts heard"));
    }
}

void TestJournalWindow::theHeardListPlaysKeepsAndDeletes()
{
    Journal::HeardAttempt kept = heard("Hello@2026-03-01T08:10:00+01:00");
    kept.clip = m_env->file("heard/one.flac");
    // The kept attempt gets a real clip file so it can be played and its deletion seen on disk.
    QVERIFY(QDir().mkpath(m_env->file("heard")));
    QFile file(kept.clip);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("fLaC") == 4);
    file.close();
    // Its clip stays the fixed /nowhere path, and its play button is expected to be disabled.
    Journal::HeardAttempt gone = heard("@2026-03-01T08:20:00+01:00");
    gone.score = 0.314;
    // The third attempt is on 27 February, so the day table of 1 March lists two.
    addHeard({kept, gone, heard("Hello@2026-02-27T09:05:00+01:00")});
    QVERIFY(open());
    const JournalWindow::Form& f = m_window->form();
    QTableWidget* table = f.heardTable;
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(f.dayTabs->tabText(1), QStringLiteral("&Heard (2)"));
    const QStringList first{"08:10:00", "1.2", "Hello", "87 %"};
    // A score of 0.314 shows as 31 %, an empty phrase as "unknown".
    const QStringList second{"08:20:00", "1.2", "unknown", "31 %"};
    for (int c = 0; c < first.size(); ++c) {
        QCOMPARE(table->item(0, c)->text(), first[c]);
        QCOMPARE(table->item(1, c)->text(), second[c]);
    }
    // Rows like a phrase and rows like none are drawn in different colours.
    QVERIFY(table->item(0, 0)->foreground() != table->item(1, 0)->foreground());
    QVERIFY(!heardButton(1, JournalWindow::HeardPlay)->isEnabled());
    QVERIFY(heardButton(0, JournalWindow::HeardPlay)->isEnabled());
    // The day's figures on the chart tell the attempts too.
    QVERIFY(f.chart->figures("Hello", 6)
                .endsWith("\nAttempts heard like Hello: 1\nAttempts heard like no phrase: 1"));

    QSignalSpy played(m_window.data(), &JournalWindow::clipPlayed);
    QTest::mouseClick(heardButton(0, JournalWindow::HeardPlay), Qt::LeftButton);
    QCOMPARE(m_env->fakeAudio.facility.calls, QStringList{"once " + kept.clip});
    // The listening keeps away while the clip sounds: its length with its lead.
    QCOMPARE(played.size(), 1);
    // The signal carries 1200 ms of clip plus a lead of 250 ms: 1450.
    QCOMPARE(played.first().first().toLongLong(), kept.lengthMs + 250);

    JournalDatabase reader(m_path, QStringLiteral("reader"));
    QVERIFY(reader.openForReading().ok());
    // Reads 1 March from midnight to midnight, ordered so that value(0) is the kept attempt at
    // 08:10.
    const auto stored = [&] { return reader.heardAttempts(at(3, 1, {0, 0}), at(3, 2, {0, 0})); };
    QTest::mouseClick(heardButton(0, JournalWindow::HeardStar), Qt::LeftButton);
    m_writer->flush();
    // A click on the star is only seen by the reader after the flush.
    QVERIFY(stored().value(0).starred);
    QVERIFY(!stored().value(1).starred);

    // Answering No must leave both the clip file and the row.
    m_env->dialogs.willAnswer(Answer::No);
    QTest::mouseClick(heardButton(0, JournalWindow::HeardDelete), Qt::LeftButton);
    m_writer->flush();
    QCOMPARE(m_env->dialogs.shown().last().text,
             QStringLiteral("Do you want to delete the attempt heard at 08:10:00 and its clip?"));
    QVERIFY(QFile::exists(kept.clip));
    QCOMPARE(stored().size(), 2);

    m_env->dialogs.willAnswer(Answer::Yes);
    QTest::mouseClick(heardButton(0, JournalWindow::HeardDelete), Qt::LeftButton);
    m_writer->flush();
    // With Yes, the file and the row go; the unknown attempt is the one left.
    QVERIFY(!QFile::exists(kept.clip));
    QCOMPARE(stored().size(), 1);
    QCOMPARE(stored().value(0).phrase, QString());
    // The clip that played is stopped before it goes.
    QCOMPARE(m_env->fakeAudio.facility.calls.last(), QStringLiteral("stop"));
    // The table updates once the window has read again after the flush.
    QTRY_COMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, JournalWindow::HeardLike)->text(), QStringLiteral("unknown"));

    // The heard list and its tab count follow the chosen day.
    f.shownDay->setDate(QDate(2026, 2, 27));
    QVERIFY(shown());
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("09:05:00"));
    QCOMPARE(f.dayTabs->tabText(1), QStringLiteral("&Heard (1)"));
}

void TestJournalWindow::aBusyDayIsListedAPageAtATime_data()
{
    QTest::addColumn<int>("attempts");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("lastPageRows");
    // The data assume a page of 100 rows: 100 fits one page, 101 gives a second with one row.
    QTest::newRow("a quiet day: one page, no pages to turn") << 2 << 1 << 2;
    QTest::newRow("a page full") << 100 << 1 << 100;
    QTest::newRow("one more: a second page") << 101 << 2 << 1;
    // 250 attempts give pages of 100, 100 and 50.
    QTest::newRow("a radio in the room") << 250 << 3 << 50;
}

void TestJournalWindow::aBusyDayIsListedAPageAtATime()
{
    QFETCH(int, attempts);
    QFETCH(int, pages);
    QFETCH(int, lastPageRows);
    QList<Journal::HeardAttempt> list;
    for (int i = 0; i < attempts; ++i) {
        Journal::HeardAttempt h = heard("Hello@2026-03-01T08:00:00+01:00");
        // Attempts one second apart from 08:00:00, so attempt i is listed at 08:00 plus i seconds.
        h.startMs += i * 1000LL;
        list.append(h);
    }
    addHeard(list);
    QVERIFY(open());
    const JournalWindow::Form& f = m_window->form();
    QTableWidget* table = f.heardTable;
    // The heard tab is made current, since the paging controls are only checked for visibility
    // there.
    f.dayTabs->setCurrentIndex(1);
    const auto timeOf = [](int i) { return QTime(8, 0).addSecs(i).toString("HH:mm:ss"); };
    QCOMPARE(f.dayTabs->tabText(1), QStringLiteral("&Heard (%1)").arg(attempts));
    QCOMPARE(table->rowCount(), std::min(attempts, JournalWindow::HeardPerPage));
    QCOMPARE(f.heardPages->isVisible(), pages > 1);
    QVERIFY(!f.heardEarlier->isEnabled());
    QCOMPARE(table->item(0, JournalWindow::HeardTime)->text(), timeOf(0));
    for (int page = 1; page < pages; ++page) {
        QVERIFY(f.heardLater->isEnabled());
        QTest::mouseClick(f.heardLater, Qt::LeftButton);
    }
    QVERIFY(!f.heardLater->isEnabled());
    QCOMPARE(f.heardEarlier->isEnabled(), pages > 1);
    // Index of the first row on the last page; for 250 attempts it is 200, labelled "201 to 250 of
    // 250".
    const int first = (pages - 1) * JournalWindow::HeardPerPage;
    QCOMPARE(table->rowCount(), lastPageRows);
    QCOMPARE(table->item(0, JournalWindow::HeardTime)->text(), timeOf(first));
    QCOMPARE(table->item(lastPageRows - 1, JournalWindow::HeardTime)->text(), timeOf(attempts - 1));
    // The last row of a page still carries its delete button.
    QVERIFY(heardButton(lastPageRows - 1, JournalWindow::HeardDelete));
    QCOMPARE(f.heardShown->text(),
             QStringLiteral("%1 to %2 of %3").arg(first + 1).arg(attempts).arg(attempts));
    // Read again, as each new attempt makes it: the page stays.
    m_window->reload();
    QVERIFY(shown());
    QCOMPARE(table->item(0, JournalWindow::HeardTime)->text(), timeOf(first));
    // Another day, and back: its first page.
    f.shownDay->setDate(QDate(2026, 2, 27));
    // Moving away and back again resets the list to its first page.
    f.shownDay->setDate(QDate(2026, 3, 1));
    QVERIFY(shown());
    QCOMPARE(table->item(0, JournalWindow::HeardTime)->text(), timeOf(0));
}

void TestJournalWindow::theWindowFitsALaptopScreen()
{
    // 1366 x 768 less a desktop's top bar: the window and its title bar
    // within what is left.
    m_env->screen.size = QSize(1366, 768);
    m_env->screen.available = QRect(0, 32, 1366, 736);
    QVERIFY(open());
    // The frame is the window's position plus its size grown by the title bar and borders; that
    // rectangle must lie inside the available area.
    const QRect frame(m_window->pos(),
                      m_window->size().grownBy(WindowFit::frameMargins(*m_window)));
    QVERIFY2(m_env->screen.available->contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                      .arg(frame.x())
                                                                      .arg(frame.y())
                                                                      .arg(frame.width())
                                                                      .arg(frame.height())));
    // The fit must not shrink the window below its minimum size hint.
    QVERIFY(m_window->height() >= m_window->minimumSizeHint().height());
}

void TestJournalWindow::aPhraseKeepsItsColourFromRunToRun()
{
    // Stated as numbers: a colour made from a hash seeded anew each run
    // would agree with itself within one run and differ in the next.
    QCOMPARE(JournalChart::colourOf(QStringLiteral("Hello")).hue(), 300);
    QCOMPARE(JournalChart::colourOf(QStringLiteral("Pretty Bird")).hue(), 210);
}

QTEST_MAIN(TestJournalWindow)
#include "TestJournalWindow.moc"
