// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a user starts it: a real process on fresh per-user folders.
#include "JournalDatabase.h"
#include "SettingsStore.h"
#include "WaveFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestStartupProcess : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstStartSeedsSettingsAndInstallsAudiblePhrases();
    void secondCopyEndsAtOnceAndTouchesNothing();
    void lockOfACrashedRunDoesNotBlock();
    void renamedPhrasesUserNamesAndABadLineSurviveTheNextStart();
    void aFirstStartKilledAnywhereIsCompletedByTheNext();
    void aStretchCutShortByAKillIsClosedByTheNextStart();

private:
    QProcess* start();
    bool waitForStartupWrites(QProcess* process);
    bool waitUntil(QProcess* process, const std::function<bool()>& done);
    bool terminate(QProcess* process);
    QString ini() const { return m_dir->path() + QStringLiteral("/config/avilo/avilo.ini"); }
    QString data() const { return m_dir->path() + QStringLiteral("/data/avilo"); }
    QList<Journal::Stretch> journal() const;
    QString iniValue(const QString& key) const
    {
        return SettingsStore(ini()).read(key.section(QLatin1Char('/'), 0, 0),
                                         key.section(QLatin1Char('/'), 1));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QList<QProcess*> m_processes;
};

void TestStartupProcess::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestStartupProcess::cleanup()
{
    for (QProcess* p : std::as_const(m_processes)) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(3000);
        }
        delete p;
    }
    m_processes.clear();
}

QProcess* TestStartupProcess::start()
{
    auto* process = new QProcess;
    m_processes.append(process);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(qEnvironmentVariable("PARLAVO_BINARY"), {});
    process->waitForStarted(5000);
    return process;
}

bool TestStartupProcess::waitUntil(QProcess* process, const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 15000 && process->state() == QProcess::Running) {
        if (done())
            return true;
        QTest::qWait(20);
    }
    return false;
}

// A first start writes the names and the eight file paths in one write; the
// about box's sounds, the last files it writes, come after them.
bool TestStartupProcess::waitForStartupWrites(QProcess* process)
{
    return waitUntil(process, [this] {
        return !iniValue(QStringLiteral("files/word8")).isEmpty() &&
               QFile::exists(data() + QStringLiteral("/blank.wav"));
    });
}

bool TestStartupProcess::terminate(QProcess* process)
{
    ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
    const bool finished = process->waitForFinished(10000);
    if (finished && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0)
        return true;
    qWarning("after SIGTERM: %s, exit status %d, exit code %d",
             finished ? "finished" : "still running", int(process->exitStatus()),
             process->exitCode());
    return false;
}

void TestStartupProcess::firstStartSeedsSettingsAndInstallsAudiblePhrases()
{
    QProcess* parlavo = start();
    QVERIFY(waitForStartupWrites(parlavo));
    // The files come in the same step as the settings; it has ended when the
    // program answers a termination request.
    QVERIFY(terminate(parlavo));

    QCOMPARE(iniValue(QStringLiteral("startup/run")), QStringLiteral("5"));
    const QStringList names = {
        "Hello",        "Here Kitty Kitty", "Hey Cutie", "Pretty Bird",
        "Wolf Whistle", "Charge Whistle",   "Rooster",   "Go ahead Punk, Make my Day"};
    for (int slot = 1; slot <= 8; ++slot) {
        QCOMPARE(iniValue(QStringLiteral("words/word%1").arg(slot)), names[slot - 1]);
        QCOMPARE(iniValue(QStringLiteral("files/word%1").arg(slot)),
                 data() + '/' + names[slot - 1] + QStringLiteral(".wav"));
    }

    QStringList phrases;
    for (const QString& name : names)
        phrases << name + QStringLiteral(".wav");
    // The about box's jingle and its ending silence are shipped the same way.
    QStringList expected = phrases;
    expected << QStringLiteral("blank.wav") << QStringLiteral("nshot.wav");
    expected.sort();
    QCOMPARE(QDir(data()).entryList(QDir::Files, QDir::Name), expected);
    for (const QString& file : phrases) {
        int rate = 0;
        const std::vector<float> samples = WaveFixtures::readMono(data() + '/' + file, &rate);
        QVERIFY2(rate > 0, qPrintable(file));
        const double seconds = static_cast<double>(samples.size()) / rate;
        QVERIFY2(seconds >= 0.3 && seconds <= 5.0, qPrintable(file));
        float peak = 0;
        double energy = 0;
        for (float v : samples) {
            peak = std::max(peak, std::fabs(v));
            energy += v * v;
        }
        QVERIFY2(peak > 0.5f, qPrintable(file));
        QVERIFY2(std::sqrt(energy / samples.size()) > 0.05, qPrintable(file));
    }
}

void TestStartupProcess::secondCopyEndsAtOnceAndTouchesNothing()
{
    QProcess* first = start();
    QVERIFY(waitForStartupWrites(first));
    QFile settings(ini());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QByteArray before = settings.readAll();
    settings.close();
    const QDateTime modified = QFileInfo(ini()).lastModified();
    const QStringList files = QDir(data()).entryList(QDir::Files);

    QElapsedTimer took;
    took.start();
    QProcess* second = start();
    QVERIFY(second->waitForFinished(5000));
    QCOMPARE(second->exitCode(), 0);
    QVERIFY2(took.elapsed() < 3000, QByteArray::number(took.elapsed()));

    QVERIFY(settings.open(QIODevice::ReadOnly));
    QCOMPARE(settings.readAll(), before);
    QCOMPARE(QFileInfo(ini()).lastModified(), modified);
    QCOMPARE(QDir(data()).entryList(QDir::Files), files);
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(terminate(first));
}

void TestStartupProcess::lockOfACrashedRunDoesNotBlock()
{
    QProcess* crashed = start();
    QVERIFY(waitForStartupWrites(crashed));
    crashed->kill();
    QVERIFY(crashed->waitForFinished(5000));

    QProcess* next = start();
    QVERIFY(!next->waitForFinished(1500)); // it runs on
    QVERIFY(terminate(next));
}

void TestStartupProcess::renamedPhrasesUserNamesAndABadLineSurviveTheNextStart()
{
    QProcess* first = start();
    QVERIFY(waitForStartupWrites(first));
    QVERIFY(terminate(first));
    {
        SettingsStore s(ini());
        s.write(QStringLiteral("words"), QStringLiteral("word1"), QStringLiteral("Good morning"));
        s.write(QStringLiteral("files"), QStringLiteral("word3"),
                QStringLiteral("/elsewhere/cutie.wav"));
    }
    // A section header cut short among the names.
    QFile file(ini());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    text.insert(text.indexOf("word2="), "[oops\n");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    // A phrase the user deleted, and shipped files that arrived since.
    QVERIFY(QFile::remove(data() + QStringLiteral("/Wolf Whistle.wav")));
    QVERIFY(QFile::remove(data() + QStringLiteral("/Rooster.wav")));
    QVERIFY(WaveFixtures::writeTone(data() + QStringLiteral("/12347.wav"), 500, 300));
    QVERIFY(WaveFixtures::writeTone(data() + QStringLiteral("/12342.wav"), 500, 300));

    QProcess* second = start();
    // The renames are the start's last work on files; slot 7's comes after 2's.
    QVERIFY(waitUntil(second, [this] { return !QFile::exists(data() + "/12347.wav"); }));
    QVERIFY(terminate(second));
    QCOMPARE(iniValue(QStringLiteral("words/word1")), QStringLiteral("Good morning"));
    QCOMPARE(iniValue(QStringLiteral("words/word2")), QStringLiteral("Here Kitty Kitty"));
    QCOMPARE(iniValue(QStringLiteral("words/word8")), QStringLiteral("Go ahead Punk, Make my Day"));
    QCOMPARE(iniValue(QStringLiteral("files/word3")), QStringLiteral("/elsewhere/cutie.wav"));
    // Nothing needed writing: the file with its bad line is as it was.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), text);
    file.close();
    QVERIFY(!QFile::exists(data() + QStringLiteral("/Wolf Whistle.wav")));
    QVERIFY(!QFile::exists(data() + QStringLiteral("/12345.wav")));
    // A shipped file with no long name yet gets it; one whose long name is
    // taken stays as it is, beside the user's file.
    QVERIFY(QFile::exists(data() + QStringLiteral("/Rooster.wav")));
    QVERIFY(QFile::exists(data() + QStringLiteral("/12342.wav")));
    QVERIFY(QFile::exists(data() + QStringLiteral("/Here Kitty Kitty.wav")));
}

// The first start used to write "run" first and the names and paths after
// it, one rewrite each: killed in between, the next start saw "run" set and
// never completed the rest.
void TestStartupProcess::aFirstStartKilledAnywhereIsCompletedByTheNext()
{
    for (int killAfterMs : {0, 15, 30, 45, 60, 80, 110, 150}) {
        m_dir = std::make_unique<QTemporaryDir>();
        QProcess* killed = start();
        // The moment of the kill is what this case varies: not a wait for anything.
        QTest::qWait(killAfterMs);
        killed->kill();
        QVERIFY(killed->waitForFinished(5000));

        // The killed start may have done part of the work or all of it; the
        // next one is done when every slot has its name, its path and its file.
        QProcess* next = start();
        const auto complete = [this] {
            for (int slot = 1; slot <= 8; ++slot) {
                const QString name = iniValue(QStringLiteral("words/word%1").arg(slot));
                if (name.isEmpty() ||
                    iniValue(QStringLiteral("files/word%1").arg(slot)) !=
                        data() + '/' + name + QStringLiteral(".wav") ||
                    !QFile::exists(data() + '/' + name + QStringLiteral(".wav")))
                    return false;
            }
            return true;
        };
        QVERIFY2(waitUntil(next, complete), qPrintable(QString::number(killAfterMs)));
        next->kill();
        QVERIFY(next->waitForFinished(5000));
        QCOMPARE(iniValue(QStringLiteral("words/word8")),
                 QStringLiteral("Go ahead Punk, Make my Day"));
    }
}

QList<Journal::Stretch> TestStartupProcess::journal() const
{
    JournalDatabase reader(data() + QStringLiteral("/journal.db"), QStringLiteral("reader"));
    if (!reader.openForReading().ok())
        return {};
    return reader.stretches(0, std::numeric_limits<qint64>::max());
}

// Started into the programme, the program plays unattended; killed while it
// plays, it leaves the stretch open, and the next start closes it at its
// last minute mark.
void TestStartupProcess::aStretchCutShortByAKillIsClosedByTheNextStart()
{
    QProcess* first = start();
    QVERIFY(waitForStartupWrites(first));
    QVERIFY(terminate(first));
    QVERIFY(SettingsStore(ini()).write(QStringLiteral("startup"), QStringLiteral("program"),
                                       QStringLiteral("1")));

    QProcess* killed = start();
    QVERIFY(waitUntil(killed, [this] { return journal().size() == 1; }));
    QTest::qWait(1500);
    ::kill(static_cast<pid_t>(killed->processId()), SIGKILL);
    QVERIFY(killed->waitForFinished(5000));
    QList<Journal::Stretch> kept = journal();
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept[0].open);
    QCOMPARE(kept[0].source, Journal::Source::Programme);
    QCOMPARE(kept[0].phrase, QStringLiteral("Hello"));

    QProcess* next = start();
    QVERIFY(waitUntil(next, [this] { return journal().size() == 2; }));
    QVERIFY(terminate(next));
    kept = journal();
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept[0].ending, Journal::Ending::CrashRecovered);
    QCOMPARE(kept[0].endMs, kept[0].startMs); // killed before its first minute mark
    QCOMPARE(kept[1].ending, Journal::Ending::Quit);
    QVERIFY(kept[1].endMs > kept[1].startMs);
}

QTEST_GUILESS_MAIN(TestStartupProcess)
#include "TestStartupProcess.moc"
