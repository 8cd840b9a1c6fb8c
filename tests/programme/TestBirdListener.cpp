// SPDX-License-Identifier: GPL-3.0-or-later
#include "BirdListener.h"
#include "ClipStore.h"
#include "FakeListeningAudio.h"
#include "JournalDatabase.h"
#include "JournalService.h"
#include "JournalWriter.h"
#include "ListeningService.h"
#include "MadeUpPhrases.h"
#include "PhraseSlots.h"
#include "RepeatLoop.h"
#include "SettingKeys.h"
#include "TestEnvironment.h"

#include <QSignalSpy>
#include <QtTest>

#include <random>

using namespace MadeUpPhrases;

namespace {

// A room with a steady hiss: `seconds` of it, with `said` beginning at
// `atSeconds` (its own quarter second of lead included).
std::vector<float> room(double seconds, const std::vector<float>& said = {}, double atSeconds = 0)
{
    // The vector holds seconds × Rate samples. A phrase placed near the end is cut off at the
    // vector's end, because the mixing loop below stops there.
    std::vector<float> out(static_cast<std::size_t>(seconds * Rate));
    // The fixed seed gives every call the same hiss, so scores and timings come out the same on
    // each run.
    std::mt19937 random(5);
    std::normal_distribution<float> hiss(0.0f, 0.003f);
    for (float& s : out)
        s = hiss(random);
    const auto at = static_cast<std::size_t>(atSeconds * Rate);
    // The phrase is added onto the hiss rather than replacing it, so the detector always hears it
    // over the same noise floor.
    for (std::size_t i = 0; i < said.size() && at + i < out.size(); ++i)
        out[at + i] += said[i];
    return out;
}

// Renders a phrase at its own pitch and speed, then drops the first Lead samples. This yields the
// bare phrase that the fake audio hands out as the reference recording.
std::vector<float> spoken(const Phrase& phrase)
{
    std::vector<float> s = render(phrase, 0, 1, 0);
    return {s.begin() + Lead, s.end()};
}

// 2026-01-15 09:00 UTC: winter in Berlin, an hour ahead.
constexpr qint64 Morning = 1768467600000;

} // namespace

// The listener on a microphone the test speaks into, with the real detector
// and matcher on their own thread.
class TestBirdListener : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void anAttemptIsNamedTimedAndKept_data();
    void anAttemptIsNamedTimedAndKept();
    void closingTheMicrophoneDropsAnAttemptUnderWay();
    void anAttemptWhoseClipCannotBeWrittenStillCounts();
    void timeIsReckonedAgainAfterASuspend();
    void aSlotGivenAnotherPhraseIsReadAgain();
    void whatIsHeardInTheSilenceReachesTheJournal();

private:
    QList<Journal::HeardAttempt> listen(const std::vector<float>& sound, qint64 startMs);

    // Owns the temporary folder that holds the clip folder. It is reset last in cleanup, so the
    // folder outlives everything that writes into it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeListeningAudio> m_audio;
    std::unique_ptr<ClipStore> m_clips;
    FakeTimeSource m_time;
    std::unique_ptr<BirdListener> m_listener;
    // Kept as a member so that a test can change one slot and hand the whole list to the listener
    // again.
    QList<BirdListener::Phrase> m_phrases;
};

void TestBirdListener::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_audio = std::make_unique<FakeListeningAudio>();
    // The listener reads phrase files through the fake audio, which answers from this map. The
    // path given for "Gone" has no entry here.
    m_audio->phrases[QStringLiteral("/p/hello.wav")] = {spoken(Hello), Rate};
    m_audio->phrases[QStringLiteral("/p/other.wav")] = {spoken(Other), Rate};
    m_phrases = {{QStringLiteral("Hello"), QStringLiteral("/p/hello.wav")},
                 {QStringLiteral("Pretty Bird"), QStringLiteral("/p/other.wav")},
                 {QStringLiteral("Gone"), QStringLiteral("/p/missing.wav")}};
    // Clips go into a "heard" folder under the temporary folder; the first test checks its clip
    // path against this prefix.
    m_clips = std::make_unique<ClipStore>(m_dir->path() + QStringLiteral("/heard"));
    // With this zone, the attempt at Morning gets a UTC offset of 3600 seconds, which the first
    // test checks.
    m_time.setZone(QTimeZone("Europe/Berlin"));
    // The listener keeps references to the audio, the clip store and the clock. This is why
    // cleanup destroys it before any of them.
    m_listener = std::make_unique<BirdListener>(*m_audio, *m_clips, m_time);
    m_listener->setPhrases(m_phrases);
}

void TestBirdListener::cleanup()
{
    m_listener.reset();
    m_clips.reset();
    m_audio.reset();
    m_dir.reset();
}

QList<Journal::HeardAttempt> TestBirdListener::listen(const std::vector<float>& sound,
                                                      qint64 startMs)
{
    // The spy exists before listening starts, so no emission can be missed.
    QSignalSpy heard(m_listener.get(), &BirdListener::heard);
    m_listener->setListening(true);
    m_audio->hear(sound, startMs);
    // After settle, processEvents delivers to the spy any heard signals queued from the listener's
    // thread.
    m_listener->settle();
    QCoreApplication::processEvents();
    QList<Journal::HeardAttempt> attempts;
    for (const QList<QVariant>& args : heard)
        attempts.append(args.at(0).value<Journal::HeardAttempt>());
    return attempts;
}

void TestBirdListener::anAttemptIsNamedTimedAndKept_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<double>("semitones");
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("named");
    QTest::newRow("Hello, 5 semitones up") << 0 << 5.0 << 1.0 << QStringLiteral("Hello");
    QTest::newRow("the other, an octave up and faster")
        << 1 << 12.0 << 1.2 << QStringLiteral("Pretty Bird");
}

void TestBirdListener::anAttemptIsNamedTimedAndKept()
{
    QFETCH(int, which);
    QFETCH(double, semitones);
    QFETCH(double, speed);
    QFETCH(QString, named);
    // The rendered sound includes its quarter-second lead. So saidMs below subtracts Lead to get
    // the length of the phrase alone.
    const std::vector<float> said = render(which == 0 ? Hello : Other, semitones, speed, 0);
    const qint64 saidMs = qint64(said.size() - Lead) * 1000 / Rate;
    // Six seconds of room with the rendering placed at 2 s, so the phrase itself starts at 2.25 s.
    const QList<Journal::HeardAttempt> heard = listen(room(6, said, 2), Morning);
    QCOMPARE(heard.size(), 1);
    const Journal::HeardAttempt& attempt = heard.first();
    QCOMPARE(attempt.phrase, named);
    QVERIFY2(attempt.score > 0.64, qPrintable(QString::number(attempt.score)));
    // The sound itself begins a quarter second into what was rendered.
    QVERIFY2(qAbs(attempt.startMs - (Morning + 2250)) <= 30,
             qPrintable(QString::number(attempt.startMs - Morning)));
    // Allows 120 ms either way between the measured length and the length of the rendered phrase.
    QVERIFY2(qAbs(attempt.lengthMs - saidMs) <= 120, qPrintable(QString::number(attempt.lengthMs)));
    QCOMPARE(attempt.utcOffsetSecs, 3600);
    // The clip holds the quarter second before it, and is where it says.
    std::lock_guard<std::mutex> lock(m_audio->clipsLock);
    QCOMPARE(m_audio->clips.size(), std::size_t(1));
    QCOMPARE(m_audio->clips.begin()->first, attempt.clip);
    QVERIFY(attempt.clip.startsWith(m_dir->path() + QStringLiteral("/heard/heard-20260115-0900")));
    QVERIFY(attempt.clip.endsWith(QStringLiteral(".flac")));
    const MonoSound& clip = m_audio->clips.begin()->second;
    QCOMPARE(clip.rate, Rate);
    // The clip should hold about (lengthMs + 250) × Rate / 1000 samples, the 250 being the lead
    // before the attempt. A tenth of a second either way is allowed.
    QVERIFY(qAbs(qint64(clip.samples.size()) - (attempt.lengthMs + 250) * Rate / 1000) <=
            Rate / 10);
    // The fake keeps raw float samples, so the reported size is the sample count × sizeof(float).
    QCOMPARE(attempt.clipBytes, qint64(clip.samples.size() * sizeof(float)));
}

void TestBirdListener::closingTheMicrophoneDropsAnAttemptUnderWay()
{
    QSignalSpy heard(m_listener.get(), &BirdListener::heard);
    // The phrase, lead included, starts 2 s into 4 s of room, so the bird begins at 2.25 s.
    const std::vector<float> said = room(4, render(Hello, 3, 1, 0), 2);
    m_listener->setListening(true);
    // Parlavo begins to play halfway through the bird's phrase.
    m_audio->hear({said.begin(), said.begin() + long(2.5 * Rate)}, Morning);
    m_listener->setListening(false);
    QVERIFY(!m_audio->block);
    // The rest of the sound arrives after the microphone is closed and must not finish the attempt
    // that was cut off.
    m_audio->hear({said.begin() + long(2.5 * Rate), said.end()}, Morning + 2500);
    m_listener->settle();
    QCoreApplication::processEvents();
    QCOMPARE(heard.size(), 0);
    QVERIFY(m_audio->clips.empty());
    // The clip folder may never have been made; if it was, it must hold nothing.
    QVERIFY(!QFileInfo::exists(m_dir->path() + QStringLiteral("/heard")) ||
            QDir(m_dir->path() + QStringLiteral("/heard")).isEmpty());
}

void TestBirdListener::anAttemptWhoseClipCannotBeWrittenStillCounts()
{
    // Every clip write now fails in the fake.
    m_audio->clipsWritable = false;
    const QList<Journal::HeardAttempt> heard = listen(room(5, render(Hello, 4, 1, 0), 1), Morning);
    QCOMPARE(heard.size(), 1);
    QCOMPARE(heard.first().phrase, QStringLiteral("Hello"));
    // The attempt is still reported, with no clip path and zero clip bytes.
    QVERIFY(heard.first().clip.isEmpty());
    QCOMPARE(heard.first().clipBytes, qint64(0));
}

void TestBirdListener::timeIsReckonedAgainAfterASuspend()
{
    QSignalSpy heard(m_listener.get(), &BirdListener::heard);
    m_listener->setListening(true);
    m_audio->hear(room(3), Morning);
    // The machine slept for an hour; the stream goes on where it was.
    const qint64 woke = Morning + 3000 + 3600 * 1000;
    m_audio->hear(room(4, render(Other, 2, 1, 0), 1), woke);
    m_listener->settle();
    QCoreApplication::processEvents();
    QCOMPARE(heard.size(), 1);
    const qint64 startMs = heard.first().at(0).value<Journal::HeardAttempt>().startMs;
    // The phrase sits 1 s into the second piece plus its 0.25 s lead, so it must start about woke
    // + 1250.
    QVERIFY2(qAbs(startMs - (woke + 1250)) <= 30, qPrintable(QString::number(startMs - woke)));
}

void TestBirdListener::aSlotGivenAnotherPhraseIsReadAgain()
{
    QCOMPARE(listen(room(5, render(Other, 0, 1, 0), 1), Morning).first().phrase,
             QStringLiteral("Pretty Bird"));
    // Listening is stopped before the phrases change; the next listen turns it on again.
    m_listener->setListening(false);
    // Slot 1 now holds the other phrase under a new name, slot 2 Hello.
    m_phrases[0] = {QStringLiteral("Whistle"), QStringLiteral("/p/other.wav")};
    m_phrases[1] = {QStringLiteral("Hi"), QStringLiteral("/p/hello.wav")};
    m_listener->setPhrases(m_phrases);
    // The same sound now matches slot 1's new name, so the listener has read the slots again
    // instead of keeping the old match.
    QCOMPARE(listen(room(5, render(Other, 0, 1, 0), 1), Morning + 60000).first().phrase,
             QStringLiteral("Whistle"));
}

void TestBirdListener::whatIsHeardInTheSilenceReachesTheJournal()
{
    // ListeningService below builds its own listener on the same fake microphone, so the test's
    // listener is removed first.
    m_listener.reset();
    TestEnvironment env;
    env.fakeAudio.listeningToGive = m_audio.get();
    m_audio->phrases[env.file(QStringLiteral("Hello.wav"))] = {spoken(Hello), Rate};
    PhraseSlots::write(env.settings, 1, QStringLiteral("Hello"),
                       env.file(QStringLiteral("Hello.wav")));
    env.settings.setValue(SettingKeys::listeningOn(), true);
    AppContext context = env.context();
    RepeatLoop loop(env.fakeAudio, env.time, env.settings);
    // The service's first callback reports this flag, and the policy opens the microphone only
    // while it is true. The second callback always answers false.
    bool silence = false;
    {
        // The writer and the service live in this block, so both are destroyed, and the journal
        // closed, before the database is opened to read.
        JournalWriter writer(JournalService::pathIn(env.programDir), env.time);
        ListeningService listening(context, loop, writer,
                                   {[&] { return silence; }, [] { return false; }});
        QVERIFY(!m_audio->block);
        silence = true;
        // The policy reads the silence callback on check. The microphone is open only after this
        // call.
        listening.policy().check();
        QVERIFY(m_audio->block);
        QCOMPARE(listening.prompt(), QStringLiteral("Mic on: listening to your bird"));
        m_audio->hear(room(5, render(Hello, 6, 0.9, 0), 1), Morning);
        listening.listener()->settle();
        QCoreApplication::processEvents();
        // The attempt's row must be written before the programme "plays" and the block ends.
        writer.flush();
        // The programme plays again: the microphone closes.
        silence = false;
        listening.policy().check();
        QVERIFY(!m_audio->block);
        QVERIFY(listening.prompt().isEmpty());
    }
    JournalDatabase db(JournalService::pathIn(env.programDir), QStringLiteral("check"));
    QVERIFY(db.openForReading().ok());
    // The attempt, heard at 1.25 s, falls inside this ten-second window.
    const QList<Journal::HeardAttempt> kept = db.heardAttempts(Morning, Morning + 10000);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().phrase, QStringLiteral("Hello"));
    QVERIFY(kept.first().clip.startsWith(ListeningService::clipFolderIn(env.programDir)));
    QVERIFY(QFileInfo::exists(kept.first().clip));
}

QTEST_GUILESS_MAIN(TestBirdListener)
#include "TestBirdListener.moc"
