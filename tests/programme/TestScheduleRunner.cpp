// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhraseSlots.h"
#include "PlayList.h"
#include "RepeatLoop.h"
#include "ScheduleRunner.h"
#include "SoundGate.h"
#include "TestEnvironment.h"
#include "Timer.h"

#include <QtTest>

using namespace std::chrono_literals;

// The runner on virtual time, sounding through the real repeat loop on a
// player that records its commands.
class TestScheduleRunner : public QObject {
    Q_OBJECT
private slots:
    // Slots 1–3 are named A, B and C, each with a 700 ms file. The repeat loop is built on the
    // fake audio, and the device it creates is recorded.
    void init();
    void cleanup();
    void phasesPlayTheirEntries_data();
    void phasesPlayTheirEntries();
    void timetableMatchesTheIdealToTheMillisecond_data();
    void timetableMatchesTheIdealToTheMillisecond();
    void firstRepetitionSoundsAtOnceThenOnTheGrid();
    void silenceStopsRepeatsButNotTheSoundingOne();
    void unopenablePhraseKeepsTheTimetableInSilence();
    void unknownEntryKeepsTheSlotOpenedLast();
    void statusTextsAreExact();
    void emptyListStartsNothing();
    void stopDuringSilenceEndsTheRunAndReloadsTheStoredList();
    void storedSectionIsReplacedWhole();
    void leavingReleasesThePlayer();
    void anOpenGateAttachedToARunningPhaseKeepsItsSound();

private:
    void makeRunner();
    ScheduleRunner::Programme programme(int play, int silence, int cycles)
    {
        return {play, silence, cycles};
    }
    RecordingWaveDevice& player() { return *m_player; }
    int playsBetween(qint64 fromMs, qint64 toMs) const;

    std::unique_ptr<TestEnvironment> m_env;
    RecordingWaveDevice* m_player = nullptr;
    std::unique_ptr<RepeatLoop> m_loop;
    std::unique_ptr<PlayList> m_list;
    std::unique_ptr<ScheduleRunner> m_runner;
    QList<qint64> m_playTimes; // virtual ms of every "play"
    QStringList m_opened;      // file of each "open"
};

void TestScheduleRunner::init()
{
    m_env = std::make_unique<TestEnvironment>();
    const QStringList names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    for (int slot = 1; slot <= 3; ++slot) {
        const QString file = m_env->file(names[slot - 1] + QStringLiteral(".wav"));
        PhraseSlots::write(m_env->settings, slot, names[slot - 1], file);
        m_env->fakeAudio.lengths[file] = 700;
    }
    m_loop = std::make_unique<RepeatLoop>(m_env->fakeAudio, m_env->time, m_env->settings);
    // The device the loop created is the last one in the fake audio's list.
    m_player = m_env->fakeAudio.devices.last();
    // Records the virtual time of each play and, for each open, the file name without its path.
    m_player->onCommand = [this](const QString& command) {
        if (command == QStringLiteral("play"))
            m_playTimes.append(m_env->time.elapsedMs());
        else if (command.startsWith(QStringLiteral("open ")))
            m_opened.append(command.mid(5).section(QLatin1Char('/'), -1));
    };
    m_list = std::make_unique<PlayList>();
    m_runner = std::make_unique<ScheduleRunner>(m_env->settings, m_env->time, *m_loop, *m_list);
    m_playTimes.clear();
    m_opened.clear();
}

void TestScheduleRunner::cleanup()
{
    // The runner goes before the list and loop it holds, and the environment, whose clock and
    // audio the loop uses, goes last.
    m_runner.reset();
    m_list.reset();
    m_loop.reset();
    m_env.reset();
}

// Counts plays in the half-open range [fromMs, toMs).
int TestScheduleRunner::playsBetween(qint64 fromMs, qint64 toMs) const
{
    return static_cast<int>(std::count_if(m_playTimes.begin(), m_playTimes.end(),
                                          [&](qint64 t) { return t >= fromMs && t < toMs; }));
}

void TestScheduleRunner::phasesPlayTheirEntries_data()
{
    // A run has cycles + 1 phases. A shorter list is padded with its last entry, so two cycles on
    // A, B open A, B and then B again.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("cycles");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("afterEnd");

    QTest::newRow("zero cycles: one phase, no silence")
        << QStringList{"A"} << 0 << QStringList{"A.wav"} << QStringList{"A"};
    QTest::newRow("one cycle, one entry: the list is padded with it")
        << QStringList{"A"} << 1 << QStringList{"A.wav", "A.wav"} << QStringList{"A", "A"};
    QTest::newRow("two cycles, two entries: the last entry pads")
        << QStringList{"A", "B"} << 2 << QStringList{"A.wav", "B.wav", "B.wav"}
        << QStringList{"A", "B", "B"};
    QTest::newRow("a full list is played as it is")
        << QStringList{"C", "B", "A"} << 2 << QStringList{"C.wav", "B.wav", "A.wav"}
        << QStringList{"C", "B", "A"};
}

void TestScheduleRunner::phasesPlayTheirEntries()
{
    QFETCH(QStringList, entries);
    QFETCH(int, cycles);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, afterEnd);

    m_list->replace(entries);
    QList<int> remaining;
    // Records the list's size at each phase start. The list loses an entry as each phase begins,
    // so two cycles give 2, 1 and 0.
    connect(m_runner.get(), &ScheduleRunner::phaseStarted, this,
            [&] { remaining.append(m_list->size()); });
    QSignalSpy finished(m_runner.get(), &ScheduleRunner::finished);
    QVERIFY(m_runner->start(programme(1, 1, cycles)));
    // Play 1 and silence 1 take 2 × cycles + 1 minutes plus 100 ms per turn. The extra second
    // covers those turns.
    m_env->time.advance(std::chrono::minutes(2 * cycles + 1) + 1s);

    QCOMPARE(m_opened, opened);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m_runner->state(), ScheduleRunner::State::Idle);
    // During a run the list shows the entries still to come.
    QList<int> expectedRemaining;
    for (int k = cycles; k >= 0; --k)
        expectedRemaining.append(k);
    QCOMPARE(remaining, expectedRemaining);
    // After the run the list shows the padded entries again.
    QCOMPARE(m_list->entries(), afterEnd);
    QVERIFY(!m_loop->isRepeating());
}

void TestScheduleRunner::timetableMatchesTheIdealToTheMillisecond_data()
{
    QTest::addColumn<int>("play");
    QTest::addColumn<int>("silence");
    QTest::addColumn<int>("cycles");

    QTest::newRow("P 2, S 1, one cycle") << 2 << 1 << 1;
    QTest::newRow("P 100, S 31, 10 cycles: 1441 minutes") << 100 << 31 << 10;
    QTest::newRow("P 719, S 1, one cycle") << 719 << 1 << 1;
    QTest::newRow("P 7, S 7, 100 cycles") << 7 << 7 << 100;
}

// Phase k starts at k × (play + silence) minutes plus k × 100 ms of turning. For P 2, S 1, one
// cycle: phases at 0 and 180100 ms, silence at 120000, end at 300100.
void TestScheduleRunner::timetableMatchesTheIdealToTheMillisecond()
{
    QFETCH(int, play);
    QFETCH(int, silence);
    QFETCH(int, cycles);

    QList<qint64> phaseStarts;
    QList<qint64> silenceStarts;
    qint64 endedAt = -1;
    connect(m_runner.get(), &ScheduleRunner::phaseStarted, this,
            [&] { phaseStarts.append(m_env->time.elapsedMs()); });
    connect(m_runner.get(), &ScheduleRunner::silenceStarted, this,
            [&] { silenceStarts.append(m_env->time.elapsedMs()); });
    connect(m_runner.get(), &ScheduleRunner::finished, this,
            [&] { endedAt = m_env->time.elapsedMs(); });

    m_list->replace({QStringLiteral("A"), QStringLiteral("B")});
    QVERIFY(m_runner->start(programme(play, silence, cycles)));
    const qint64 minute = 60000;
    // (cycles + 1) play spans, cycles silences and a 100 ms turn after each silence.
    const qint64 total = (cycles + 1) * play * minute + cycles * silence * minute + cycles * 100;
    // Five more minutes confirm that nothing sounds after the end.
    m_env->time.advance(std::chrono::milliseconds(total + 5 * minute));

    QCOMPARE(phaseStarts.size(), cycles + 1);
    QCOMPARE(silenceStarts.size(), cycles);
    for (int k = 0; k <= cycles; ++k) {
        const qint64 ideal = k * (play + silence) * minute + k * 100;
        QCOMPARE(phaseStarts[k], ideal);
        if (k < cycles)
            QCOMPARE(silenceStarts[k], ideal + play * minute);
        // Every repetition of the phase sounds, 1700 ms apart, the first at once.
        const qint64 phaseEnd = ideal + play * minute;
        // The 1700 ms grid is the 700 ms phrase plus the loop's default pause. For 120000 ms:
        // 119999 / 1700 = 70, plus 1 gives 71 plays.
        QCOMPARE(playsBetween(ideal, phaseEnd), static_cast<int>((play * minute - 1) / 1700 + 1));
    }
    QCOMPARE(endedAt, total);
    QCOMPARE(playsBetween(total, total + 5 * minute), 0);
}

void TestScheduleRunner::firstRepetitionSoundsAtOnceThenOnTheGrid()
{
    // A 500 ms pause makes the grid 700 + 500 = 1200 ms.
    m_loop->setPause(500);
    m_list->replace({QStringLiteral("A")});
    QVERIFY(m_runner->start(programme(1, 1, 0)));
    m_env->time.advance(10s);
    // 1 ms after the phase start, then every 700 + 500 ms from there.
    QCOMPARE(m_playTimes.mid(0, 4), (QList<qint64>{1, 1201, 2401, 3601}));
}

// Play 1, silence 2 and one cycle: at 60 s the silence begins, so repeats stop, but the device is
// left open.
void TestScheduleRunner::silenceStopsRepeatsButNotTheSoundingOne()
{
    m_list->replace({QStringLiteral("A"), QStringLiteral("B")});
    QVERIFY(m_runner->start(programme(1, 2, 1)));
    m_env->time.advance(60s);
    QCOMPARE(m_runner->state(), ScheduleRunner::State::Silence);
    QVERIFY(!m_loop->isRepeating());
    // Neither stopped nor closed: the repetition that sounds plays to its end.
    QVERIFY(player().isOpen());
    QVERIFY(!player().commands.endsWith(QStringLiteral("stop")));
    const int plays = m_playTimes.size();
    // 60 + 120 = 180 s ends the silence. The 100 ms turn follows, and then phase 2 starts.
    m_env->time.advance(120s);
    QCOMPARE(m_playTimes.size(), plays);
    QCOMPARE(m_runner->state(), ScheduleRunner::State::Turning);
    m_env->time.advance(100ms);
    QCOMPARE(m_runner->state(), ScheduleRunner::State::Playing);
    QCOMPARE(m_runner->phase(), 2);
}

// Slot B now has an empty file name, and a zero pause makes the repeats follow each other
// directly.
void TestScheduleRunner::unopenablePhraseKeepsTheTimetableInSilence()
{
    // Slot B's file does not exist: the player reports it open with no length.
    PhraseSlots::write(m_env->settings, 2, QStringLiteral("B"), QString());
    m_loop->setPause(0);
    m_list->replace({QStringLiteral("B"), QStringLiteral("A")});
    QList<qint64> phaseStarts;
    connect(m_runner.get(), &ScheduleRunner::phaseStarted, this,
            [&] { phaseStarts.append(m_env->time.elapsedMs()); });
    QVERIFY(m_runner->start(programme(1, 1, 1)));
    m_env->time.advance(2min + 10s);
    // The second phase still starts at 1 + 1 minutes + 100 ms = 120100, and no dialog is shown.
    QCOMPARE(phaseStarts, (QList<qint64>{0, 120100}));
    QCOMPARE(m_env->dialogs.shown().size(), 0);
    // Nothing sounded in the first phase but its one tick; the second repeats.
    QVERIFY(playsBetween(2, 120000) == 0);
    QVERIFY(playsBetween(120100, 130000) > 5);
}

// Slot 3 is played by hand and stopped, so C is the last slot opened. An entry that names no slot
// opens C again.
void TestScheduleRunner::unknownEntryKeepsTheSlotOpenedLast()
{
    m_loop->play(3, RepeatLoop::Source::Hand);
    m_loop->stop(RepeatLoop::StopReason::User);
    m_opened.clear();
    m_list->replace({QStringLiteral("nobody")});
    QVERIFY(m_runner->start(programme(1, 1, 0)));
    QCOMPARE(m_opened, QStringList{QStringLiteral("C.wav")});
}

void TestScheduleRunner::statusTextsAreExact()
{
    // A fixed locale keeps the time text exact; it is set back to C at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_list->replace({QStringLiteral("A")});
    QVERIFY(m_runner->start(programme(125, 61, 1)));
    // The run starts at 9:00 on the virtual clock, and its 125 minutes are written as 2 hours and
    // 5 minutes.
    const QString time = QLocale().toString(QTime(9, 0), QLocale::ShortFormat);
    QCOMPARE(m_runner->status(), QStringLiteral(" Now Playing:   A   Started at:   ") + time +
                                     QChar(13) +
                                     QStringLiteral("  Scheduled to play for:   2 hours and 5 "
                                                    "minutes. "));
    // After 125 minutes the silence starts at 11:05, and its 61 minutes are written as 1 hours and
    // 1 minutes.
    m_env->time.advance(125min);
    const QString later = QLocale().toString(QTime(11, 5), QLocale::ShortFormat);
    QCOMPARE(m_runner->status(),
             QStringLiteral(" Now Enjoying Silence!     Started at:   ") + later + QChar(13) +
                 QStringLiteral("  Scheduled to last for:   1 hours and 1 minutes. "));
    QLocale::setDefault(QLocale::c());
}

// With an empty list start fails. Nothing goes to the player, and the stored list keeps its old
// first entry.
void TestScheduleRunner::emptyListStartsNothing()
{
    m_env->settings.write(QStringLiteral("cycle"), QStringLiteral("playitem0"),
                          QStringLiteral("A"));
    QVERIFY(!m_runner->start(programme(1, 1, 0)));
    QCOMPARE(m_runner->state(), ScheduleRunner::State::Idle);
    QVERIFY(player().commands.isEmpty());
    QCOMPARE(m_env->settings.read(QStringLiteral("cycle"), QStringLiteral("playitem0")),
             QStringLiteral("A"));
}

// Play 1, silence 5: at two minutes the run is in silence. The stop ends it and reloads the list
// from the store.
void TestScheduleRunner::stopDuringSilenceEndsTheRunAndReloadsTheStoredList()
{
    m_list->replace({QStringLiteral("A"), QStringLiteral("B")});
    QVERIFY(m_runner->start(programme(1, 5, 1)));
    m_env->time.advance(2min);
    QCOMPARE(m_runner->state(), ScheduleRunner::State::Silence);
    // An entry the user removed from the store reloads as an empty line.
    m_env->settings.write(QStringLiteral("cycle"), QStringLiteral("playitem1"), QString());
    m_runner->stop(2);
    QCOMPARE(player().commands.last(), QStringLiteral("stop"));
    // The blanked playitem1 and the empty playitem2 come back as empty lines.
    QCOMPARE(m_list->entries(), (QStringList{"A", "", ""}));
    m_env->time.advance(24h);
    // After the stop no further phase comes, even a day later.
    QCOMPARE(m_runner->phase(), 1);
    QCOMPARE(m_runner->state(), ScheduleRunner::State::Idle);
}

// Starting writes the whole cycle section again: the programme's three values, the list padded to
// cycles + 1 = 3 entries, and nothing else.
void TestScheduleRunner::storedSectionIsReplacedWhole()
{
    m_env->settings.write(QStringLiteral("cycle"), QStringLiteral("playitem7"),
                          QStringLiteral("old"));
    m_list->replace({QStringLiteral("A"), QStringLiteral("B")});
    QVERIFY(m_runner->start(programme(3, 4, 2)));
    const auto read = [this](const char* key) {
        return m_env->settings.read(QStringLiteral("cycle"), QString::fromLatin1(key));
    };
    QCOMPARE(read("play_amt"), QStringLiteral("3"));
    QCOMPARE(read("silence_amt"), QStringLiteral("4"));
    QCOMPARE(read("cycle_val"), QStringLiteral("2"));
    QCOMPARE(read("playitem0"), QStringLiteral("A"));
    QCOMPARE(read("playitem1"), QStringLiteral("B"));
    QCOMPARE(read("playitem2"), QStringLiteral("B"));
    QCOMPARE(read("playitem3"), QString());
    // Keys left from an earlier, longer list are removed.
    QCOMPARE(read("playitem7"), QString());
}

// leave closes the player and stops the timetable, so no play follows and the phase stays 1.
void TestScheduleRunner::leavingReleasesThePlayer()
{
    m_list->replace({QStringLiteral("A")});
    QVERIFY(m_runner->start(programme(1, 1, 0)));
    m_env->time.advance(5s);
    m_runner->leave();
    QVERIFY(!player().isOpen());
    const int plays = m_playTimes.size();
    m_env->time.advance(24h);
    QCOMPARE(m_playTimes.size(), plays);
    QCOMPARE(m_runner->phase(), 1);
}

// The program attaches the quiet hours' gate just after a programme started
// at launch: the phrase already sounding goes on, and only one stretch of
// sound is announced.
void TestScheduleRunner::anOpenGateAttachedToARunningPhaseKeepsItsSound()
{
    QSignalSpy started(m_loop.get(), &RepeatLoop::started);
    QSignalSpy stopped(m_loop.get(), &RepeatLoop::stopped);
    m_list->replace({QStringLiteral("B")});
    QVERIFY(m_runner->start(programme(1, 1, 0)));
    m_env->time.advance(100ms);
    // Built 100 ms into the phase, with B already sounding.
    SoundGate gate(m_env->settings, m_env->data, m_env->time, *m_loop);
    m_runner->setGate(&gate);
    m_env->time.advance(3s);
    // B is opened once, one start and no stop are announced, and the first play stays at 1 ms.
    QCOMPARE(m_opened, QStringList{QStringLiteral("B.wav")});
    QCOMPARE(started.size(), 1);
    QCOMPARE(stopped.size(), 0);
    QCOMPARE(m_playTimes.first(), 1);
    // The gate is a local that is destroyed at the end of this scope, so the runner is detached
    // from it first.
    m_runner->setGate(nullptr);
}

QTEST_GUILESS_MAIN(TestScheduleRunner)
#include "TestScheduleRunner.moc"
