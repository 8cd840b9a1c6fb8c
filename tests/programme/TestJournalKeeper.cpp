// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalDatabase.h"
#include "JournalKeeper.h"
#include "JournalService.h"
#include "JournalWriter.h"
#include "PhraseSlots.h"
#include "RepeatLoop.h"
#include "SettingKeys.h"
#include "TestEnvironment.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

// What the repeat loop and the lesson runner announce, as the journal keeps
// it, on virtual time.
class TestJournalKeeper : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aStretchRunsFromStartToStop_data();
    void aStretchRunsFromStartToStop();
    void anotherPhraseEndsOneStretchAndBeginsTheNext();
    void minuteMarksBoundWhatACrashLoses();
    void closingEndsTheSoundingStretch();
    void missedLessonsAreKept();
    void troubleWithTheFileIsToldOnceAndPlayGoesOn();
    void theServiceTellsTroubleOverItsWindowAndForgetsAtStart();
    void heardClipsBeyondTheirRoomGoWithTheirFiles();

private:
    QList<Journal::Stretch> stretches();
    qint64 startMs() const
    {
        return m_env->time.now().toMSecsSinceEpoch() - m_env->time.elapsedMs();
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<RepeatLoop> m_loop;
    std::unique_ptr<JournalWriter> m_writer;
    std::unique_ptr<JournalKeeper> m_keeper;
    QString m_path;
};

void TestJournalKeeper::init()
{
    m_env = std::make_unique<TestEnvironment>();
    for (int slot = 1; slot <= 8; ++slot) {
        const QString file = m_env->file(QStringLiteral("p%1.wav").arg(slot));
        PhraseSlots::write(m_env->settings, slot, QStringLiteral("p%1").arg(slot), file);
        m_env->fakeAudio.lengths[file] = 1500;
    }
    m_loop = std::make_unique<RepeatLoop>(m_env->fakeAudio, m_env->time, m_env->settings);
    m_path = JournalService::pathIn(m_env->programDir);
    m_writer = std::make_unique<JournalWriter>(m_path);
    m_keeper = std::make_unique<JournalKeeper>(*m_writer, *m_loop, m_env->settings, m_env->time);
    m_keeper->setZone(QTimeZone("Europe/Berlin"));
}

void TestJournalKeeper::cleanup()
{
    m_keeper.reset();
    m_writer.reset();
    m_loop.reset();
    m_env.reset();
}

QList<Journal::Stretch> TestJournalKeeper::stretches()
{
    m_writer->flush();
    JournalDatabase reader(m_path, QStringLiteral("reader"));
    if (!reader.openForReading().ok())
        return {};
    return reader.stretches(0, std::numeric_limits<qint64>::max());
}

void TestJournalKeeper::aStretchRunsFromStartToStop_data()
{
    QTest::addColumn<RepeatLoop::Source>("source");
    QTest::addColumn<RepeatLoop::StopReason>("reason");
    QTest::addColumn<Journal::Source>("kept");
    QTest::addColumn<Journal::Ending>("ending");
    using R = RepeatLoop::StopReason;
    using E = Journal::Ending;
    const auto hand = RepeatLoop::Source::Hand;
    QTest::newRow("by hand, stop button")
        << hand << R::User << Journal::Source::Hand << E::StopButton;
    QTest::newRow("programme, phase end") << RepeatLoop::Source::Programme << R::PhaseEnd
                                          << Journal::Source::Programme << E::PhaseEnd;
    QTest::newRow("lesson, its end")
        << RepeatLoop::Source::Lesson << R::LessonEnd << Journal::Source::Lesson << E::LessonEnd;
    QTest::newRow("quiet hours") << RepeatLoop::Source::Lesson << R::QuietHours
                                 << Journal::Source::Lesson << E::QuietHours;
    QTest::newRow("daily limit") << hand << R::DailyLimit << Journal::Source::Hand << E::DailyLimit;
    QTest::newRow("menu command") << hand << R::MenuCommand << Journal::Source::Hand
                                  << E::MenuCommand;
    QTest::newRow("quit") << hand << R::Quit << Journal::Source::Hand << E::Quit;
}

void TestJournalKeeper::aStretchRunsFromStartToStop()
{
    QFETCH(RepeatLoop::Source, source);
    QFETCH(RepeatLoop::StopReason, reason);
    QFETCH(Journal::Source, kept);
    QFETCH(Journal::Ending, ending);
    m_env->time.advance(5s);
    m_loop->setPause(2500);
    m_loop->play(2, source);
    m_env->time.advance(210s);
    m_loop->stop(reason);
    m_env->time.advance(60s);

    const QList<Journal::Stretch> kept_ = stretches();
    QCOMPARE(kept_.size(), 1);
    const Journal::Stretch& s = kept_[0];
    QCOMPARE(s.startMs, startMs() + 5'000);
    QCOMPARE(s.endMs, startMs() + 215'000);
    QVERIFY(!s.open);
    QCOMPARE(s.ending, ending);
    QCOMPARE(s.source, kept);
    QCOMPARE(s.slot, 2);
    QCOMPARE(s.phrase, QStringLiteral("p2"));
    QCOMPARE(s.file, m_env->file(QStringLiteral("p2.wav")));
    QCOMPARE(s.pauseMs, 2500);
    QCOMPARE(s.utcOffsetSecs, 3600); // Berlin in March
}

void TestJournalKeeper::anotherPhraseEndsOneStretchAndBeginsTheNext()
{
    m_loop->play(1, RepeatLoop::Source::Hand);
    m_env->time.advance(60s);
    m_loop->play(3, RepeatLoop::Source::Hand);
    m_env->time.advance(30s);
    m_loop->stop(RepeatLoop::StopReason::User);
    const QList<Journal::Stretch> kept = stretches();
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept[0].phrase, QStringLiteral("p1"));
    QCOMPARE(kept[0].ending, Journal::Ending::OtherPhrase);
    QCOMPARE(kept[0].endMs, kept[1].startMs);
    QCOMPARE(kept[1].phrase, QStringLiteral("p3"));
    QCOMPARE(kept[1].endMs - kept[1].startMs, 30'000);
}

// The next start closes what a crash left open at its last mark: at most a
// minute is lost.
void TestJournalKeeper::minuteMarksBoundWhatACrashLoses()
{
    m_loop->play(1, RepeatLoop::Source::Programme);
    m_env->time.advance(150s);
    QList<Journal::Stretch> kept = stretches();
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept[0].open);
    QCOMPARE(kept[0].endMs - kept[0].startMs, 120'000);

    JournalDatabase nextStart(m_path, QStringLiteral("next start"));
    QVERIFY(nextStart.openForWriting().ok());
    kept = nextStart.stretches(0, std::numeric_limits<qint64>::max());
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0].ending, Journal::Ending::CrashRecovered);
    QCOMPARE(kept[0].endMs - kept[0].startMs, 120'000);
}

void TestJournalKeeper::closingEndsTheSoundingStretch()
{
    m_loop->play(4, RepeatLoop::Source::Hand);
    m_env->time.advance(42s);
    m_keeper.reset();
    const QList<Journal::Stretch> kept = stretches();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0].ending, Journal::Ending::Quit);
    QCOMPARE(kept[0].endMs - kept[0].startMs, 42'000);
}

void TestJournalKeeper::missedLessonsAreKept()
{
    LessonPlanner::Occurrence lesson;
    lesson.lesson.slot = Lesson::PlayList;
    lesson.start = QDateTime(QDate(2026, 7, 1), QTime(6, 0), QTimeZone::utc());
    lesson.end = lesson.start.addSecs(15 * 60);
    m_keeper->lessonMissed(lesson, LessonPlanner::Missed::QuietHours);
    lesson.lesson.slot = 5;
    m_keeper->lessonMissed(lesson, LessonPlanner::Missed::NotRunning);
    m_writer->flush();
    JournalDatabase reader(m_path, QStringLiteral("reader"));
    QVERIFY(reader.openForReading().ok());
    const QList<Journal::MissedLesson> missed =
        reader.missedLessons(0, std::numeric_limits<qint64>::max());
    QCOMPARE(missed.size(), 2);
    QCOMPARE(missed[0].phrase, QStringLiteral("Play list"));
    QCOMPARE(missed[0].why, Journal::MissedWhy::QuietHours);
    QCOMPARE(missed[0].utcOffsetSecs, 7200); // Berlin in summer
    QCOMPARE(missed[0].endMs - missed[0].startMs, 15 * 60'000);
    QCOMPARE(missed[1].phrase, QStringLiteral("p5"));
    QCOMPARE(missed[1].why, Journal::MissedWhy::NotRunning);
}

void TestJournalKeeper::troubleWithTheFileIsToldOnceAndPlayGoesOn()
{
    m_keeper.reset();
    m_writer.reset();
    QFile::remove(m_path);
    QVERIFY(QDir().mkpath(m_path)); // a folder where the file should be
    m_writer = std::make_unique<JournalWriter>(m_path);
    QSignalSpy trouble(m_writer.get(), &JournalWriter::trouble);
    m_keeper = std::make_unique<JournalKeeper>(*m_writer, *m_loop, m_env->settings, m_env->time);
    RecordingWaveDevice* player = m_env->fakeAudio.devices.last();
    const auto plays = [player] { return player->commands.count(QStringLiteral("play")); };
    m_loop->setPause(500);
    for (int slot = 1; slot <= 3; ++slot) {
        m_loop->play(slot, RepeatLoop::Source::Hand);
        m_env->time.advance(130s);
    }
    m_loop->stop(RepeatLoop::StopReason::User);
    m_writer->flush();
    QTRY_COMPARE(trouble.size(), 1);
    QVERIFY(trouble[0][0].toString().contains(QStringLiteral("Parlavo plays as always")));
    QVERIFY(plays() >= 3 * 130 / 2);
    QCoreApplication::processEvents();
    QCOMPARE(trouble.size(), 1);
}

void TestJournalKeeper::theServiceTellsTroubleOverItsWindowAndForgetsAtStart()
{
    m_keeper.reset();
    m_writer.reset();
    {
        JournalDatabase db(m_path, QStringLiteral("seed"));
        QVERIFY(db.openForWriting().ok());
        const qint64 now = m_env->time.now().toMSecsSinceEpoch();
        for (const qint64 daysAgo : {400, 20}) {
            Journal::Stretch s;
            s.startMs = now - daysAgo * 86'400'000LL;
            s.phrase = QStringLiteral("p1"); // and no file: a slot may have none
            const qint64 id = db.beginStretch(s);
            QVERIFY(id > 0);
            QVERIFY(db.endStretch(id, s.startMs + 60'000, Journal::Ending::StopButton));
        }
    }
    m_env->settings.setValue(SettingKeys::journalForgetMonths(), 12);
    AppContext context = m_env->context();
    QWidget owner;
    {
        JournalService service(context, *m_loop, &owner);
        service.writer().flush();
    }
    {
        JournalDatabase reader(m_path, QStringLiteral("reader"));
        QVERIFY(reader.openForReading().ok());
        QCOMPARE(reader.stretches(0, std::numeric_limits<qint64>::max()).size(), 1);
    }
    QVERIFY(m_env->dialogs.shown().isEmpty());

    // A damaged file: kept aside, a new one begun, and the owner told once.
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(8192, 'x'));
    file.close();
    m_env->dialogs.willAnswer(Answer::Ok);
    {
        JournalService service(context, *m_loop, &owner);
        service.writer().flush();
        QTRY_COMPARE(m_env->dialogs.shown().size(), 1);
        m_loop->play(1, RepeatLoop::Source::Hand);
        m_env->time.advance(10s);
        m_loop->stop(RepeatLoop::StopReason::User);
    }
    const ScriptedDialogs::Shown told = m_env->dialogs.shown().first();
    QCOMPARE(told.parent, &owner);
    QVERIFY(told.text.startsWith(QStringLiteral("The training journal was damaged")));
    QVERIFY(told.text.contains(QStringLiteral("journal.db.bad-")));
    JournalDatabase reader(m_path, QStringLiteral("reader"));
    QVERIFY(reader.openForReading().ok());
    QCOMPARE(reader.stretches(0, std::numeric_limits<qint64>::max()).size(), 1);
    QVERIFY(m_env->dialogs.problems().isEmpty());
}

void TestJournalKeeper::heardClipsBeyondTheirRoomGoWithTheirFiles()
{
    const QString folder = m_env->programDir + QStringLiteral("/heard");
    QVERIFY(QDir().mkpath(folder));
    QStringList clips;
    for (int i = 0; i < 4; ++i) {
        clips.append(folder + QStringLiteral("/%1.flac").arg(i));
        QFile file(clips.last());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1000, 'c'));
        file.close();
        Journal::HeardAttempt heard{0,   1000LL * i,   500,  0,     QStringLiteral("p1"),
                                    0.9, clips.last(), 1000, i == 0};
        m_writer->addHeard(heard, 3000);
        if (i == 0)
            m_writer->flush();
    }
    m_writer->flush();
    // The starred first one stays; of the others the oldest went.
    QVERIFY(QFile::exists(clips[0]));
    QVERIFY(!QFile::exists(clips[1]));
    QVERIFY(QFile::exists(clips[2]));
    QVERIFY(QFile::exists(clips[3]));
    JournalDatabase reader(m_path, QStringLiteral("reader"));
    QVERIFY(reader.openForReading().ok());
    QList<Journal::HeardAttempt> kept = reader.heardAttempts(0, 10'000);
    QCOMPARE(kept.size(), 3);
    m_writer->removeHeard(kept[1].id, kept[1].clip);
    m_writer->setStarred(kept[2].id, true);
    m_writer->flush();
    QVERIFY(!QFile::exists(clips[2]));
    kept = reader.heardAttempts(0, 10'000);
    QCOMPARE(kept.size(), 2);
    QVERIFY(kept[0].starred && kept[1].starred);
}

QTEST_MAIN(TestJournalKeeper)
#include "TestJournalKeeper.moc"
