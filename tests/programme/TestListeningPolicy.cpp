// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListeningPolicy.h"
#include "PhraseSlots.h"
#include "RepeatLoop.h"
#include "SettingKeys.h"
#include "TestEnvironment.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

// When the microphone may be open, on virtual time with the real repeat loop.
class TestListeningPolicy : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void closedUnlessTheOwnerAsked();
    void opensInTheSilenceOnlyOnceTheLastSoundHasDiedAway();
    void listensForTheSetMinutesAfterALesson_data();
    void listensForTheSetMinutesAfterALesson();
    void theRecorderAlwaysComesFirst();
    void listenNowNeedsNoStoredSwitchAndEndsWhenStopped();
    void aClipPlayedBackIsNotHeardAsTheBird();

private:
    using Why = ListeningPolicy::Why;
    // The policy refers to the loop, and the loop and policy refer to the environment, so cleanup
    // resets them in reverse order.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<RepeatLoop> m_loop;
    std::unique_ptr<ListeningPolicy> m_policy;
    // Read through the Inputs lambdas, so a test changes what the policy sees by setting these
    // fields.
    bool m_silent = false;
    bool m_recorder = false;
};

void TestListeningPolicy::init()
{
    m_env = std::make_unique<TestEnvironment>();
    PhraseSlots::write(m_env->settings, 1, QStringLiteral("Hello"), m_env->file("Hello.wav"));
    // Gives the fake audio a length of 2000 ms for slot 1's sound, which sets the waits below.
    m_env->fakeAudio.lengths[m_env->file("Hello.wav")] = 2000;
    m_loop = std::make_unique<RepeatLoop>(m_env->fakeAudio, m_env->time, m_env->settings);
    m_silent = false;
    m_recorder = false;
    // Built after the loop, because it watches that loop's plays and stops.
    m_policy = std::make_unique<ListeningPolicy>(
        m_env->settings, m_env->time, *m_loop,
        ListeningPolicy::Inputs{[this] { return m_silent; }, [this] { return m_recorder; }});
}

void TestListeningPolicy::cleanup()
{
    m_policy.reset();
    m_loop.reset();
    m_env.reset();
}

void TestListeningPolicy::closedUnlessTheOwnerAsked()
{
    m_silent = true;
    // A lesson ending in silence still leaves the microphone closed while listening is not
    // switched on.
    m_policy->lessonEnded();
    QVERIFY(!m_policy->microphoneOpen());
    QCOMPARE(m_policy->why(), Why::Off);
}

void TestListeningPolicy::opensInTheSilenceOnlyOnceTheLastSoundHasDiedAway()
{
    m_env->settings.setValue(SettingKeys::listeningOn(), true);
    QSignalSpy changed(m_policy.get(), &ListeningPolicy::microphoneChanged);
    m_loop->play(1, RepeatLoop::Source::Programme);
    m_env->time.advance(10s);
    QCOMPARE(m_policy->why(), Why::Sounding);
    // The silence phase begins; the repetition sounding plays to its end.
    m_silent = true;
    // PhaseEnd lets the current repetition finish, so the microphone stays closed at 2.4 s and is
    // open by 2.6 s after the stop.
    m_loop->stop(RepeatLoop::StopReason::PhaseEnd);
    QVERIFY(!m_policy->microphoneOpen());
    m_env->time.advance(2400ms);
    QVERIFY(!m_policy->microphoneOpen());
    m_env->time.advance(200ms);
    QVERIFY(m_policy->microphoneOpen());
    QCOMPARE(m_policy->why(), Why::ProgrammeSilence);
    // The next play phase: closed at once.
    m_loop->play(1, RepeatLoop::Source::Programme);
    QVERIFY(!m_policy->microphoneOpen());
    // Exactly two changes happen: the open in the silence and the close when play starts again.
    QCOMPARE(changed.size(), 2);
}

void TestListeningPolicy::listensForTheSetMinutesAfterALesson_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("minutes");
    // An empty value stores nothing, so the default of 15 applies, and -3 is raised to the least
    // value, 1.
    QTest::newRow("default") << QString() << 15;
    QTest::newRow("five") << "5" << 5;
    QTest::newRow("nonsense reads as the least") << "-3" << 1;
}

void TestListeningPolicy::listensForTheSetMinutesAfterALesson()
{
    QFETCH(QString, stored);
    QFETCH(int, minutes);
    m_env->settings.setValue(SettingKeys::listeningOn(), true);
    // Written only when a value is given, so the default row tests a missing key.
    if (!stored.isEmpty())
        m_env->settings.write(SettingKeys::listenAfterLessonMinutes(), stored);
    m_loop->play(1, RepeatLoop::Source::Lesson);
    m_env->time.advance(60s);
    m_loop->stop(RepeatLoop::StopReason::LessonEnd);
    m_policy->lessonEnded();
    m_env->time.advance(3s);
    QCOMPARE(m_policy->why(), Why::AfterLesson);
    // 3 s plus (minutes − 4 s) is one second before the set minutes, when the microphone is still
    // open. For the default, that is 14:59.
    m_env->time.advance(std::chrono::minutes(minutes) - 4s);
    QVERIFY(m_policy->microphoneOpen());
    // Two seconds later, one second past the set minutes, it is closed again and the reason is
    // NotNow.
    m_env->time.advance(2s);
    QVERIFY(!m_policy->microphoneOpen());
    QCOMPARE(m_policy->why(), Why::NotNow);
}

void TestListeningPolicy::theRecorderAlwaysComesFirst()
{
    m_env->settings.setValue(SettingKeys::listeningOn(), true);
    m_policy->setListenNow(true);
    QVERIFY(m_policy->microphoneOpen());
    m_recorder = true;
    // check() makes the policy read its inputs again. Without it, the change to m_recorder would
    // not be seen.
    m_policy->check();
    QVERIFY(!m_policy->microphoneOpen());
    QCOMPARE(m_policy->why(), Why::RecorderOpen);
    m_recorder = false;
    m_policy->check();
    QVERIFY(m_policy->microphoneOpen());
}

void TestListeningPolicy::listenNowNeedsNoStoredSwitchAndEndsWhenStopped()
{
    // Works without the stored listening switch, unlike the lesson and silence cases.
    m_policy->setListenNow(true);
    QCOMPARE(m_policy->why(), Why::ListenNow);
    // A phrase clicked by hand closes it while it sounds.
    m_loop->play(1, RepeatLoop::Source::Hand);
    QVERIFY(!m_policy->microphoneOpen());
    m_loop->stop(RepeatLoop::StopReason::User);
    // After a stop by hand, the microphone waits out the rest of the repetition, so it is open 3 s
    // after the stop.
    m_env->time.advance(3s);
    QVERIFY(m_policy->microphoneOpen());
    m_policy->setListenNow(false);
    QVERIFY(!m_policy->microphoneOpen());
    QCOMPARE(m_policy->why(), Why::Off);
}

void TestListeningPolicy::aClipPlayedBackIsNotHeardAsTheBird()
{
    m_policy->setListenNow(true);
    // A 1500 ms sound played some other way also closes the microphone: still closed at 1.9 s and
    // open by 2.1 s.
    m_policy->otherSoundPlayed(1500);
    QCOMPARE(m_policy->why(), Why::Sounding);
    m_env->time.advance(1900ms);
    QVERIFY(!m_policy->microphoneOpen());
    m_env->time.advance(200ms);
    QVERIFY(m_policy->microphoneOpen());
    // A shorter sound does not cut short the wait for a longer one.
    m_loop->play(1, RepeatLoop::Source::Hand);
    m_loop->stop(RepeatLoop::StopReason::User);
    // The 100 ms sound comes after the 2000 ms repetition was stopped, so the microphone stays
    // closed at 1 s and only opens by 2.6 s.
    m_policy->otherSoundPlayed(100);
    m_env->time.advance(1s);
    QVERIFY(!m_policy->microphoneOpen());
    m_env->time.advance(1600ms);
    QVERIFY(m_policy->microphoneOpen());
}

QTEST_GUILESS_MAIN(TestListeningPolicy)
#include "TestListeningPolicy.moc"
