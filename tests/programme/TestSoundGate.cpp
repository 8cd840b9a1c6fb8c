// SPDX-License-Identifier: GPL-3.0-or-later
#include "RepeatLoop.h"
#include "SettingKeys.h"
#include "SettingsBatch.h"
#include "SoundGate.h"
#include "TestEnvironment.h"

#include <QtTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// The daily limit's day is the owner's: it begins at midnight of the zone the
// time source reads the wall clock in, however long the day is.
class TestSoundGate : public QObject {
    Q_OBJECT
private slots:
    void theDayEndsAtTheZonesMidnight_data();
    void theDayEndsAtTheZonesMidnight();
};

void TestSoundGate::theDayEndsAtTheZonesMidnight_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("minutesToday"); // after 20 minutes of sound
    QTest::addColumn<QDate>("day");
    const auto utc = [](const char* text) {
        return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    };
    // From 23:50 local time on: the count begins again at midnight.
    QTest::newRow("Berlin, a winter midnight")
        << QByteArray("Europe/Berlin") << utc("2026-01-15T22:50:00Z") << 10 << QDate(2026, 1, 16);
    QTest::newRow("Kathmandu, 45 minutes off the hour")
        << QByteArray("Asia/Kathmandu") << utc("2026-01-15T18:05:00Z") << 10 << QDate(2026, 1, 16);
    QTest::newRow("New York, the midnight after a 25-hour day")
        << QByteArray("America/New_York") << utc("2026-11-02T04:50:00Z") << 10
        << QDate(2026, 11, 2);
    // 01:50 to 03:10 by the wall clock: twenty minutes, not eighty.
    QTest::newRow("Berlin, the night the clocks go forward")
        << QByteArray("Europe/Berlin") << utc("2026-03-29T00:50:00Z") << 20 << QDate(2026, 3, 29);
    // 01:50 to 01:10 by the wall clock: twenty minutes of the same day.
    QTest::newRow("New York, the night the clocks go back")
        << QByteArray("America/New_York") << utc("2026-11-01T05:50:00Z") << 20
        << QDate(2026, 11, 1);
}

void TestSoundGate::theDayEndsAtTheZonesMidnight()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, start);
    QFETCH(int, minutesToday);
    QFETCH(QDate, day);
    TestEnvironment env;
    const QString phrase = env.file(u"one.wav"_s);
    QVERIFY(env.settings.write(SettingKeys::slotFile(1), phrase));
    env.fakeAudio.lengths[phrase] = 700;
    // Reached by twenty minutes of one day, not by ten of each of two.
    QVERIFY(env.settings.apply(
        SettingsBatch().set(u"limit"_s, u"on"_s, u"1"_s).set(u"limit"_s, u"minutes"_s, u"15"_s)));
    FakeTimeSource time(start);
    time.setZone(QTimeZone(zone));
    QVERIFY(time.zone().isValid());
    RepeatLoop loop(env.fakeAudio, time, env.settings);
    SoundGate gate(env.settings, env.data, time, loop);
    QList<QDateTime> shut;
    connect(&gate, &SoundGate::stateChanged, this, [&](SoundGate::State state) {
        if (state == SoundGate::State::DailyLimit)
            shut.append(time.now());
    });

    loop.play(1, RepeatLoop::Source::Hand);
    time.advance(20min);
    QCOMPARE(gate.soundToday(), minutesToday * 60'000LL);
    loop.stop(RepeatLoop::StopReason::User);
    QCOMPARE(gate.soundToday(), minutesToday * 60'000LL);
    QCOMPARE(env.data.read(u"limit"_s, u"day"_s), day.toString(Qt::ISODate));
    QCOMPARE(env.data.read(u"limit"_s, u"used"_s), QString::number(minutesToday * 60));
    if (minutesToday > 15) {
        QCOMPARE(shut, QList<QDateTime>{start.addSecs(15 * 60)});
        QCOMPARE(gate.state(), SoundGate::State::DailyLimit);
    } else {
        QCOMPARE(shut, QList<QDateTime>{});
        QCOMPARE(gate.state(), SoundGate::State::Open);
    }
}

QTEST_GUILESS_MAIN(TestSoundGate)
#include "TestSoundGate.moc"
