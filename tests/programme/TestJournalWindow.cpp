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

#include <QBarSet>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QTimeZone Berlin("Europe/Berlin");
const QString Odd = QStringLiteral("Hi, \"bird\"");

qint64 at(int month, int day, QTime time)
{
    return QDateTime(QDate(2026, month, day), time, Berlin).toMSecsSinceEpoch();
}

Journal::Stretch stretch(const QString& phrase, qint64 from, qint64 to)
{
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

QStringList lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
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
    void theDayTableShowsStretchesAndMissedLessons();
    void spansFollowTheChoice();
    void whatSoundsNowIsShownAndTheWindowFollowsTheWriter();
    void exportWritesTheSpanAsCsvAndTheChartAsPng();
    void csvQuotesAsSpreadsheetsRead();
    void forgettingOldEntriesIsAStoredChoice();
    void anUnreadableJournalSaysSo();

private:
    void seed();
    void open();
    QList<qreal> valuesOf(const QString& phrase) const;

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<RepeatLoop> m_loop;
    std::unique_ptr<JournalWriter> m_writer;
    std::unique_ptr<JournalKeeper> m_keeper;
    QPointer<JournalWindow> m_window;
    QString m_path;
};

void TestJournalWindow::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->time = FakeTimeSource(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Berlin));
    m_context = std::make_unique<AppContext>(m_env->context());
    PhraseSlots::write(m_env->settings, 1, QStringLiteral("Hello"), m_env->file("Hello.wav"));
    m_env->fakeAudio.lengths[m_env->file("Hello.wav")] = 1000;
    m_path = JournalService::pathIn(m_env->programDir);
    seed();
    m_loop = std::make_unique<RepeatLoop>(m_env->fakeAudio, m_env->time, m_env->settings);
    m_writer = std::make_unique<JournalWriter>(m_path);
    m_keeper = std::make_unique<JournalKeeper>(*m_writer, *m_loop, m_env->settings, m_env->time);
    m_keeper->setZone(Berlin);
}

void TestJournalWindow::cleanup()
{
    delete m_window;
    m_keeper.reset();
    m_writer.reset();
    m_loop.reset();
    m_context.reset();
    QVERIFY2(m_env->dialogs.problems().isEmpty(), qPrintable(m_env->dialogs.problems().join("; ")));
    m_env.reset();
}

void TestJournalWindow::seed()
{
    JournalDatabase db(m_path, QStringLiteral("seed"));
    QVERIFY(db.openForWriting().ok());
    const auto add = [&](const Journal::Stretch& s) {
        const qint64 id = db.beginStretch(s);
        QVERIFY(db.endStretch(id, s.endMs, Journal::Ending::StopButton));
    };
    add(stretch("Hello", at(1, 1, {9, 0}), at(1, 1, {9, 30})));   // two months ago
    add(stretch("Hello", at(2, 27, {9, 0}), at(2, 27, {9, 10}))); // 10 min
    add(stretch(Odd, at(2, 28, {23, 50}), at(3, 1, {0, 20})));    // 10 + 20 min
    add(stretch("Hello", at(3, 1, {8, 0}), at(3, 1, {8, 5})));    // 5 min
    QVERIFY(db.addMissed({0, at(3, 1, {7, 0}), at(3, 1, {7, 15}), 3600, QStringLiteral("Hello"), 1,
                          Journal::MissedWhy::NotRunning}));
}

void TestJournalWindow::open()
{
    m_window = new JournalWindow(*m_context, *m_writer, *m_keeper);
    m_window->show();
}

QList<qreal> TestJournalWindow::valuesOf(const QString& phrase) const
{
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
    open();
    const auto [first, last] = m_window->span();
    QCOMPARE(first, QDate(2026, 2, 23));
    QCOMPARE(last, QDate(2026, 3, 1));
    QCOMPARE(m_window->form().chart->phrases(), (QStringList{Odd, "Hello"}));
    QCOMPARE(valuesOf("Hello"), (QList<qreal>{0, 0, 0, 0, 10, 0, 5}));
    QCOMPARE(valuesOf(Odd), (QList<qreal>{0, 0, 0, 0, 0, 10, 20}));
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
    open();
    QTableWidget* table = m_window->form().dayTable;
    QCOMPARE(m_window->form().shownDay->date(), QDate(2026, 3, 1));
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("23:50:00"));
    QCOMPARE(table->item(0, 3)->text(), Odd);
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("07:00:00"));
    QCOMPARE(table->item(1, 5)->text(), QStringLiteral("Missed: Parlavo was not running"));
    QCOMPARE(table->item(1, 0)->background().color(), JournalWindow::missedColour());
    QCOMPARE(table->item(2, 2)->text(), QStringLiteral("5.0"));
    QCOMPARE(table->item(2, 4)->text(), QStringLiteral("By hand"));
    QVERIFY(table->item(2, 0)->background().style() == Qt::NoBrush);

    // A bar clicked picks its day.
    auto* series =
        qobject_cast<QStackedBarSeries*>(m_window->form().chart->chart()->series().value(0));
    QVERIFY(series);
    emit series->barSets().value(1)->clicked(4);
    QCOMPARE(m_window->form().shownDay->date(), QDate(2026, 2, 27));
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("09:10:00"));
}

void TestJournalWindow::spansFollowTheChoice()
{
    open();
    const JournalWindow::Form& f = m_window->form();
    QVERIFY(!f.spanFrom->isEnabled());
    f.spanChoice->setCurrentIndex(JournalWindow::LastMonth);
    QCOMPARE(m_window->shownDays().size(), 30);
    QCOMPARE(m_window->shownDays().front().date, QDate(2026, 1, 31));
    f.spanChoice->setCurrentIndex(JournalWindow::ChosenSpan);
    QVERIFY(f.spanFrom->isEnabled());
    f.spanFrom->setDate(QDate(2026, 3, 1));
    f.spanTo->setDate(QDate(2025, 12, 31)); // the wrong way round
    QCOMPARE(m_window->span(), std::make_pair(QDate(2025, 12, 31), QDate(2026, 3, 1)));
    QCOMPARE(JournalDays::totals(m_window->shownDays()).value("Hello"), 45.0);
    f.spanFrom->setDate(QDate(2020, 1, 1));
    QCOMPARE(m_window->shownDays().size(), JournalWindow::LongestSpanDays);
    QCOMPARE(m_window->shownDays().back().date, QDate(2025, 12, 31));
}

void TestJournalWindow::whatSoundsNowIsShownAndTheWindowFollowsTheWriter()
{
    open();
    m_loop->play(1, RepeatLoop::Source::Hand);
    m_env->time.advance(90s);
    m_window->reload();
    QCOMPARE(valuesOf("Hello").last(), 6.5);
    QCOMPARE(m_window->form().dayTable->item(3, 5)->text(), QStringLiteral("Still playing"));
    m_env->time.advance(30s);
    m_loop->stop(RepeatLoop::StopReason::User);
    m_writer->flush();
    QTRY_COMPARE(m_window->form().dayTable->item(3, 5)->text(), QStringLiteral("Stopped"));
    QCOMPARE(valuesOf("Hello").last(), 7.0);
}

void TestJournalWindow::exportWritesTheSpanAsCsvAndTheChartAsPng()
{
    open();
    const QString csv = m_env->root.filePath("journal.csv");
    m_env->dialogs.willChooseFile(csv);
    QVERIFY(m_window->exportCsv());
    const QStringList rows = lines(csv);
    QCOMPARE(rows.size(), 1 + 4 + 1); // header, 3 stretches and a missed lesson, end
    QCOMPARE(rows[0], QStringLiteral("kind,start,end,minutes,phrase,file,slot,source,ended,"
                                     "pause_seconds"));
    QCOMPARE(rows[1], QStringLiteral("sound,2026-02-27T09:00:00+01:00,2026-02-27T09:10:00+01:00,"
                                     "10.00,Hello,/data/Hello.wav,1,By hand,Stopped,1.0"));
    QVERIFY(rows[2].startsWith("sound,2026-02-28T23:50:00+01:00"));
    QVERIFY(rows[3].startsWith("missed lesson,2026-03-01T07:00:00+01:00"));
    QCOMPARE(rows[5], QString());
    QCOMPARE(m_env->dialogs.filesAsked().last().filter, QStringLiteral("CSV files (*.csv)"));

    const QString png = m_env->root.filePath("chart.png");
    m_env->dialogs.willChooseFile(png);
    QVERIFY(m_window->exportChart());
    const QImage image(png, "PNG");
    QCOMPARE(image.size(), m_window->form().chart->size());

    // Cancelled: nothing written, nothing said.
    m_env->dialogs.willChooseFile(QString());
    QVERIFY(!m_window->exportCsv());
    // A place that cannot be written: said so.
    m_env->dialogs.willChooseFile(m_env->root.filePath("no/such/folder/j.csv"));
    m_env->dialogs.willAnswer(Answer::Ok);
    QVERIFY(!m_window->exportCsv());
    QVERIFY(m_env->dialogs.shown().last().text.contains("could not be written"));
}

void TestJournalWindow::csvQuotesAsSpreadsheetsRead()
{
    Journal::Stretch s = stretch(Odd, at(3, 1, {8, 0}), at(3, 1, {8, 1}));
    s.file = QStringLiteral("/data/two\nlines.wav");
    s.ending = Journal::Ending::StopButton;
    const QString text = QString::fromUtf8(JournalCsv::document({s}, {}));
    QCOMPARE(text.section("\r\n", 1),
             QStringLiteral("sound,2026-03-01T08:00:00+01:00,2026-03-01T08:01:00+01:00,1.00,"
                            "\"Hi, \"\"bird\"\"\",\"/data/two\nlines.wav\",1,By hand,Stopped,1.0"
                            "\r\n"));
    QCOMPARE(JournalCsv::field(QStringLiteral("Grüß dich")), QStringLiteral("Grüß dich"));
}

void TestJournalWindow::forgettingOldEntriesIsAStoredChoice()
{
    open();
    const JournalWindow::Form& f = m_window->form();
    QVERIFY(!f.forgetOn->isChecked());
    QVERIFY(!f.forgetMonths->isEnabled());
    f.forgetMonths->setValue(1);
    f.forgetOn->setChecked(true);
    QCOMPARE(m_env->settings.read(SettingKeys::journalForgetMonths()), QStringLiteral("1"));
    m_writer->flush();
    JournalDatabase reader(m_path, QStringLiteral("reader"));
    QVERIFY(reader.openForReading().ok());
    const QList<Journal::Stretch> left = reader.stretches(0, at(12, 31, {0, 0}));
    QCOMPARE(left.size(), 3);
    QCOMPARE(left.front().startMs, at(2, 27, {9, 0}));
    f.forgetOn->setChecked(false);
    QCOMPARE(m_env->settings.read(SettingKeys::journalForgetMonths()), QStringLiteral("0"));
}

void TestJournalWindow::anUnreadableJournalSaysSo()
{
    m_keeper.reset();
    m_writer.reset();
    for (const QString& f : QDir(m_env->programDir).entryList({"journal.db*"}, QDir::Files))
        QFile::remove(m_env->programDir + "/" + f);
    QVERIFY(QDir().mkpath(m_path));
    m_writer = std::make_unique<JournalWriter>(m_path);
    m_keeper = std::make_unique<JournalKeeper>(*m_writer, *m_loop, m_env->settings, m_env->time);
    m_keeper->setZone(Berlin);
    open();
    QVERIFY(m_window->form().status->isVisible());
    QVERIFY(m_window->form().status->text().startsWith("The journal cannot be read now"));
    QCOMPARE(m_window->shownDays().size(), 7);
    QCOMPARE(m_window->form().dayTable->rowCount(), 0);
}

QTEST_MAIN(TestJournalWindow)
#include "TestJournalWindow.moc"
