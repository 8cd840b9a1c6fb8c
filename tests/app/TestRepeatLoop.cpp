// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhraseSlots.h"
#include "RepeatLoop.h"
#include "TestEnvironment.h"

#include <QtTest>

using namespace std::chrono_literals;

// The repeat schedule on virtual time, with a player that records commands.
class TestRepeatLoop : public QObject {
    Q_OBJECT
private slots:
    void init();
    void repeatsEveryLengthPlusPause_data();
    void repeatsEveryLengthPlusPause();
    void pauseChangeTakesEffectAfterTheRunningGap();
    void playitOnAnotherSlotSwitchesAtOnce();
    void stopButtonEndsTheRepeatsAndReleasesThePlayer();
    void programmedPhaseSoundsAtOnceThenKeepsTheGrid();
    void pauseIsOwnedAndAnnouncedOnce();
    void missingFileRepeatsSilentlyWithoutTrouble();
    void stopActsOnThePlayerAsItsReasonAsks_data();
    void stopActsOnThePlayerAsItsReasonAsks();
    void startsAndStopsAreAnnouncedOnce();

private:
    // Times (ms) at which "play" was sent.
    QList<qint64> playTimes() const { return m_plays; }

    // Owned per test and rebuilt in init(), so the settings, fake audio and virtual clock never
    // carry over between test functions.
    std::unique_ptr<TestEnvironment> m_env;
    // The device the loop opened: the last one the fake audio handed out once the loop was
    // constructed.
    RecordingWaveDevice* m_device = nullptr;
    std::unique_ptr<RepeatLoop> m_loop;
    // Virtual times of every "play" command, appended by the device hook set up in init().
    QList<qint64> m_plays;
};

void TestRepeatLoop::init()
{
    m_env = std::make_unique<TestEnvironment>();
    for (int slot = 1; slot <= 8; ++slot)
        PhraseSlots::write(m_env->settings, slot, QStringLiteral("p%1").arg(slot),
                           m_env->file(QStringLiteral("p%1.wav").arg(slot)));
    // Only p1 (2000 ms) and p2 (1250 ms) get lengths; the other slots' files are never written, so
    // the player reports them as length 0.
    m_env->fakeAudio.lengths[m_env->file(QStringLiteral("p1.wav"))] = 2000;
    m_env->fakeAudio.lengths[m_env->file(QStringLiteral("p2.wav"))] = 1250;
    m_loop = std::make_unique<RepeatLoop>(m_env->fakeAudio, m_env->time, m_env->settings);
    m_device = m_env->fakeAudio.devices.last();
    m_plays.clear();
    // Timestamps each "play" on the virtual clock, so tests compare play times rather than
    // counting commands.
    m_device->onCommand = [this](const QString& c) {
        if (c == QLatin1String("play"))
            m_plays.append(m_env->time.elapsedMs());
    };
}

void TestRepeatLoop::repeatsEveryLengthPlusPause_data()
{
    QTest::addColumn<int>("pause");
    QTest::addColumn<QList<qint64>>("starts");
    // Interval is length plus pause, 2000 + 1000 = 3000, so within the 9500 ms advanced the starts
    // are 0, 3000, 6000 and 9000.
    QTest::newRow("2 s phrase, 1 s pause") << 1000 << QList<qint64>{0, 3000, 6000, 9000};
    // With no pause the interval is the phrase length alone: 2000, giving starts 0 through 8000.
    QTest::newRow("no pause: back to back") << 0 << QList<qint64>{0, 2000, 4000, 6000, 8000};
    // 10000 ms is the largest pause (larger values are cut to it), so the next start falls at
    // 12000, past the 9500 ms advanced, and only the start at 0 remains.
    QTest::newRow("longest pause") << 10000 << QList<qint64>{0};
}

void TestRepeatLoop::repeatsEveryLengthPlusPause()
{
    QFETCH(int, pause);
    QFETCH(QList<qint64>, starts);
    m_loop->setPause(pause);
    m_loop->play(1, RepeatLoop::Source::Hand);
    // A hand start resets the player (stop, close), opens the slot's file, rewinds with "prev" and
    // plays at once, all before any time passes.
    QCOMPARE(m_device->commands.mid(0, 5),
             (QStringList{"stop", "close", "open " + m_env->file("p1.wav"), "prev", "play"}));
    QCOMPARE(m_loop->slot(), 1);
    QCOMPARE(m_loop->phraseLength(), 2000);
    m_env->time.advance(9500ms);
    QCOMPARE(playTimes(), starts);
    // Each repeat is "prev" then "play", cued at its tick's deadline and
    // announced to the player a whole interval before it.
    QStringList repeats;
    for (int i = 1; i < starts.size(); ++i)
        repeats << QStringLiteral("prev") << QStringLiteral("play");
    QCOMPARE(m_device->commands.mid(5), repeats);
    QCOMPARE(m_device->cues, starts);
    // Each "expected" entry is the start of the following repeat, so the first n-1 of them equal
    // the starts shifted by one: for a 1 s pause, 3000, 6000, 9000.
    QCOMPARE(m_device->expected.mid(0, starts.size() - 1), starts.mid(1));
}

void TestRepeatLoop::pauseChangeTakesEffectAfterTheRunningGap()
{
    m_loop->setPause(1000);
    m_loop->play(1, RepeatLoop::Source::Hand);
    m_env->time.advance(1000ms);
    // At 1000 ms the repeat at 3000 is already scheduled; the new pause applies only from there:
    // 3000 + 2000 + 250 = 5250, then 7500, which lies past the 7000 ms reached.
    m_loop->setPause(250);
    m_env->time.advance(6000ms);
    QCOMPARE(playTimes(), (QList<qint64>{0, 3000, 5250}));
    QCOMPARE(m_device->cues, (QList<qint64>{0, 3000, 5250}));
    // The gap running when the pause changed had been announced already.
    QCOMPARE(m_device->expected.mid(0, 3), (QList<qint64>{3000, 5250, 7500}));
}

void TestRepeatLoop::playitOnAnotherSlotSwitchesAtOnce()
{
    // No pause is set here, so the default 1000 ms applies: slot 1 plays at 0 and 3000 before the
    // switch at 4000.
    m_loop->play(1, RepeatLoop::Source::Hand);
    m_env->time.advance(4000ms);
    m_device->commands.clear();
    m_plays.clear();
    // The switch plays slot 2 at once at 4000; its interval is 1250 + 1000 = 2250, giving 6250 and
    // 8500 within the 9000 ms reached.
    m_loop->play(2, RepeatLoop::Source::Hand);
    QCOMPARE(m_device->commands,
             (QStringList{"stop", "close", "open " + m_env->file("p2.wav"), "prev", "play"}));
    m_env->time.advance(5000ms);
    // The old phrase's tick at 6000 never comes; the new one repeats every 2.25 s.
    QCOMPARE(playTimes(), (QList<qint64>{4000, 6250, 8500}));
}

void TestRepeatLoop::stopButtonEndsTheRepeatsAndReleasesThePlayer()
{
    m_loop->play(1, RepeatLoop::Source::Hand);
    m_env->time.advance(3500ms);
    // By 3500 ms plays have gone out at 0 and 3000; the release must close the device and disable
    // the repeat timer so that an hour more of virtual time adds none.
    m_loop->release(RepeatLoop::StopReason::User);
    QCOMPARE(m_device->commands.last(), QStringLiteral("close"));
    QVERIFY(!m_device->isOpen());
    QVERIFY(!m_loop->repeatTimer().isEnabled());
    m_env->time.advance(1h);
    QCOMPARE(playTimes(), (QList<qint64>{0, 3000}));
}

void TestRepeatLoop::programmedPhaseSoundsAtOnceThenKeepsTheGrid()
{
    m_loop->setPause(500);
    // A programmed start only opens the file and leaves the sound to the repeat timer, whose first
    // tick comes 1 ms later; then every 1250 + 500 = 1750 ms gives 1, 1751, 3501, 5251, with 7001
    // past the 6000 ms reached.
    m_loop->play(2, RepeatLoop::Source::Programme);
    // Opened, but the sound comes from the timer's first tick.
    QCOMPARE(m_device->commands, (QStringList{"stop", "close", "open " + m_env->file("p2.wav")}));
    QCOMPARE(m_loop->phraseLength(), 1250);
    m_env->time.advance(6000ms);
    QCOMPARE(playTimes(), (QList<qint64>{1, 1751, 3501, 5251}));
    const QStringList before = m_device->commands;
    // A phase end sends no command; its only trace on the device is an expected value of -1.
    m_loop->stop(RepeatLoop::StopReason::PhaseEnd);
    // A sounding repetition plays to its end: the player is not touched,
    // but the repetition it had been told to expect is withdrawn.
    QCOMPARE(m_device->commands, before);
    QCOMPARE(m_device->expected.last(), -1);
    QVERIFY(m_device->isOpen());
    m_env->time.advance(1h);
    QCOMPARE(playTimes().size(), 4);
}

void TestRepeatLoop::pauseIsOwnedAndAnnouncedOnce()
{
    QList<int> announced;
    connect(m_loop.get(), &RepeatLoop::pauseChanged, this,
            [&announced](int pause) { announced.append(pause); });
    // Repeating the same value announces nothing; 20000 is cut to 10000 and -5 raised to 0, and
    // each of those changes is announced once.
    m_loop->setPause(2500);
    m_loop->setPause(2500);
    m_loop->setPause(20000);
    m_loop->setPause(-5);
    QCOMPARE(announced, (QList<int>{2500, 10000, 0}));
    QCOMPARE(m_loop->pause(), 0);
}

void TestRepeatLoop::missingFileRepeatsSilentlyWithoutTrouble()
{
    // Slot 5's file does not exist: the player reports length 0.
    m_loop->play(5, RepeatLoop::Source::Hand);
    QCOMPARE(m_loop->phraseLength(), 0);
    m_env->time.advance(3500ms);
    QCOMPARE(playTimes(), (QList<qint64>{0, 1000, 2000, 3000}));
    QVERIFY(m_env->dialogs.shown().isEmpty());
}

void TestRepeatLoop::stopActsOnThePlayerAsItsReasonAsks_data()
{
    using Reason = RepeatLoop::StopReason;
    QTest::addColumn<bool>("release");
    QTest::addColumn<Reason>("reason");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<bool>("stillOpen");
    QTest::addColumn<bool>("withdrawn");
    // A switch or a phase end lets the sounding repetition play out; the
    // others silence it, and a release frees the file as well.
    QTest::newRow("switch") << false << Reason::Switch << QStringList{} << true << true;
    QTest::newRow("phase end") << false << Reason::PhaseEnd << QStringList{} << true << true;
    QTest::newRow("user stop") << false << Reason::User << QStringList{"stop"} << true << false;
    QTest::newRow("menu command") << false << Reason::MenuCommand << QStringList{"stop"} << true
                                  << false;
    QTest::newRow("quit stop") << false << Reason::Quit << QStringList{"stop"} << true << false;
    QTest::newRow("user release") << true << Reason::User << QStringList{"close"} << false << false;
    QTest::newRow("menu release") << true << Reason::MenuCommand << QStringList{"close"} << false
                                  << false;
    QTest::newRow("quit release") << true << Reason::Quit << QStringList{"close"} << false << false;
}

void TestRepeatLoop::stopActsOnThePlayerAsItsReasonAsks()
{
    QFETCH(bool, release);
    QFETCH(RepeatLoop::StopReason, reason);
    QFETCH(QStringList, sent);
    QFETCH(bool, stillOpen);
    QFETCH(bool, withdrawn);
    QList<RepeatLoop::StopReason> reasons;
    // Every stop in this table is of slot 2, the slot started below.
    connect(m_loop.get(), &RepeatLoop::stopped, this, [&](int slot, RepeatLoop::StopReason r) {
        QCOMPARE(slot, 2);
        reasons.append(r);
    });
    m_loop->play(2, RepeatLoop::Source::Hand);
    // 500 ms is well inside slot 2's 2250 ms interval, so only the play at 0 has happened when the
    // stop comes.
    m_env->time.advance(500ms);
    m_device->commands.clear();
    // Cleared so the withdrawal column sees only what the stop itself sends.
    m_device->expected.clear();
    release ? m_loop->release(reason) : m_loop->stop(reason);
    QCOMPARE(m_device->commands, sent);
    QCOMPARE(m_device->isOpen(), stillOpen);
    QCOMPARE(m_device->expected.contains(-1), withdrawn);
    QCOMPARE(reasons, QList<RepeatLoop::StopReason>{reason});
    // Nothing more repeats, and stopping again announces nothing.
    release ? m_loop->release(reason) : m_loop->stop(reason);
    QCOMPARE(reasons.size(), 1);
    m_env->time.advance(1h);
    QCOMPARE(playTimes(), QList<qint64>{0});
}

void TestRepeatLoop::startsAndStopsAreAnnouncedOnce()
{
    QStringList events;
    connect(m_loop.get(), &RepeatLoop::started, this, [&](int slot, RepeatLoop::Source source) {
        events << QStringLiteral("started %1 %2").arg(slot).arg(int(source));
    });
    connect(m_loop.get(), &RepeatLoop::stopped, this, [&](int slot, RepeatLoop::StopReason reason) {
        events << QStringLiteral("stopped %1 %2").arg(slot).arg(int(reason));
    });
    // The signals' enum arguments are compared through their int values as formatted into the
    // event strings.
    const int hand = int(RepeatLoop::Source::Hand);
    const int programme = int(RepeatLoop::Source::Programme);
    const int switched = int(RepeatLoop::StopReason::Switch);
    m_loop->play(1, RepeatLoop::Source::Hand);
    QCOMPARE(events, QStringList{QStringLiteral("started 1 %1").arg(hand)});
    // Repetitions are no new starts.
    m_env->time.advance(10s);
    QCOMPARE(events.size(), 1);
    // Another phrase, by hand or programmed, ends the one that repeats first.
    m_loop->play(2, RepeatLoop::Source::Programme);
    m_loop->play(1, RepeatLoop::Source::Hand);
    QCOMPARE(events.mid(1), (QStringList{QStringLiteral("stopped 1 %1").arg(switched),
                                         QStringLiteral("started 2 %1").arg(programme),
                                         QStringLiteral("stopped 2 %1").arg(switched),
                                         QStringLiteral("started 1 %1").arg(hand)}));
}

QTEST_GUILESS_MAIN(TestRepeatLoop)
#include "TestRepeatLoop.moc"
