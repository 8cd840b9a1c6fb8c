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

private:
    // Times (ms) at which "play" was sent.
    QList<qint64> playTimes() const { return m_plays; }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<WaveDevice> m_player;
    RecordingWaveDevice* m_device = nullptr;
    std::unique_ptr<RepeatLoop> m_loop;
    QList<qint64> m_plays;
};

void TestRepeatLoop::init()
{
    m_env = std::make_unique<TestEnvironment>();
    for (int slot = 1; slot <= 8; ++slot)
        PhraseSlots::write(m_env->settings, slot, QStringLiteral("p%1").arg(slot),
                           m_env->file(QStringLiteral("p%1.wav").arg(slot)));
    m_env->fakeAudio.lengths[m_env->file(QStringLiteral("p1.wav"))] = 2000;
    m_env->fakeAudio.lengths[m_env->file(QStringLiteral("p2.wav"))] = 1250;
    m_player = m_env->fakeAudio.createDevice();
    m_device = static_cast<RecordingWaveDevice*>(m_player.get());
    m_loop = std::make_unique<RepeatLoop>(*m_player, m_env->time, m_env->settings, m_env->state);
    m_plays.clear();
    m_device->onCommand = [this](const QString& c) {
        if (c == QLatin1String("play"))
            m_plays.append(m_env->time.elapsedMs());
    };
}

void TestRepeatLoop::repeatsEveryLengthPlusPause_data()
{
    QTest::addColumn<int>("pause");
    QTest::addColumn<QList<qint64>>("starts");
    QTest::newRow("2 s phrase, 1 s pause") << 1000 << QList<qint64>{0, 3000, 6000, 9000};
    QTest::newRow("no pause: back to back") << 0 << QList<qint64>{0, 2000, 4000, 6000, 8000};
    QTest::newRow("longest pause") << 10000 << QList<qint64>{0};
}

void TestRepeatLoop::repeatsEveryLengthPlusPause()
{
    QFETCH(int, pause);
    QFETCH(QList<qint64>, starts);
    m_env->state.curSlot = 1;
    m_loop->setPause(pause);
    m_loop->playit();
    QCOMPARE(m_device->commands.mid(0, 5),
             (QStringList{"stop", "close", "open " + m_env->file("p1.wav"), "prev", "play"}));
    QCOMPARE(m_env->state.playLen, 2000);
    m_env->time.advance(9500ms);
    QCOMPARE(playTimes(), starts);
    // Each repeat is "prev" then "play", cued at its tick's deadline and
    // announced to the player a whole interval before it.
    QStringList repeats;
    for (int i = 1; i < starts.size(); ++i)
        repeats << QStringLiteral("prev") << QStringLiteral("play");
    QCOMPARE(m_device->commands.mid(5), repeats);
    QCOMPARE(m_device->cues, starts);
    QCOMPARE(m_device->expected.mid(0, starts.size() - 1), starts.mid(1));
}

void TestRepeatLoop::pauseChangeTakesEffectAfterTheRunningGap()
{
    m_env->state.curSlot = 1;
    m_loop->setPause(1000);
    m_loop->playit();
    m_env->time.advance(1000ms);
    m_loop->setPause(250);
    m_env->time.advance(6000ms);
    QCOMPARE(playTimes(), (QList<qint64>{0, 3000, 5250}));
    QCOMPARE(m_device->cues, (QList<qint64>{0, 3000, 5250}));
    // The gap running when the pause changed had been announced already.
    QCOMPARE(m_device->expected.mid(0, 3), (QList<qint64>{3000, 5250, 7500}));
}

void TestRepeatLoop::playitOnAnotherSlotSwitchesAtOnce()
{
    m_env->state.curSlot = 1;
    m_loop->playit();
    m_env->time.advance(4000ms);
    m_env->state.curSlot = 2;
    m_device->commands.clear();
    m_plays.clear();
    m_loop->playit();
    QCOMPARE(m_device->commands,
             (QStringList{"stop", "close", "open " + m_env->file("p2.wav"), "prev", "play"}));
    m_env->time.advance(5000ms);
    // The old phrase's tick at 6000 never comes; the new one repeats every 2.25 s.
    QCOMPARE(playTimes(), (QList<qint64>{4000, 6250, 8500}));
}

void TestRepeatLoop::stopButtonEndsTheRepeatsAndReleasesThePlayer()
{
    m_env->state.curSlot = 1;
    m_loop->playit();
    m_env->time.advance(3500ms);
    m_loop->stopAndRelease();
    QCOMPARE(m_device->commands.last(), QStringLiteral("close"));
    QVERIFY(!m_device->isOpen());
    QVERIFY(!m_loop->repeatTimer().isEnabled());
    m_env->time.advance(1h);
    QCOMPARE(playTimes(), (QList<qint64>{0, 3000}));
}

void TestRepeatLoop::programmedPhaseSoundsAtOnceThenKeepsTheGrid()
{
    m_env->state.curSlot = 2;
    m_loop->setPause(500);
    m_loop->startPhase();
    // Opened, but the sound comes from the timer's first tick.
    QCOMPARE(m_device->commands, (QStringList{"stop", "close", "open " + m_env->file("p2.wav")}));
    QCOMPARE(m_env->state.playLen, 1250);
    m_env->time.advance(6000ms);
    QCOMPARE(playTimes(), (QList<qint64>{1, 1751, 3501, 5251}));
    const QStringList before = m_device->commands;
    m_loop->halt();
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
    m_loop->setPause(2500);
    m_loop->setPause(2500);
    m_loop->setPause(20000);
    m_loop->setPause(-5);
    QCOMPARE(announced, (QList<int>{2500, 10000, 0}));
    QCOMPARE(m_loop->pause(), 0);
}

void TestRepeatLoop::missingFileRepeatsSilentlyWithoutTrouble()
{
    m_env->state.curSlot = 5; // its file does not exist: the player reports length 0
    m_loop->playit();
    QCOMPARE(m_env->state.playLen, 0);
    m_env->time.advance(3500ms);
    QCOMPARE(playTimes(), (QList<qint64>{0, 1000, 2000, 3000}));
    QVERIFY(m_env->dialogs.shown().isEmpty());
}

QTEST_GUILESS_MAIN(TestRepeatLoop)
#include "TestRepeatLoop.moc"
