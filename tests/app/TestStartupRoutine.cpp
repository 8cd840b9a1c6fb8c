// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhraseSlots.h"
#include "Screen.h"
#include "SettingsStore.h"
#include "StartupRoutine.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestStartupRoutine : public QObject {
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void seedingDependsOnTheRunMarker_data();
    void seedingDependsOnTheRunMarker();
    void seedingLeavesFilePathsAlone();
    void freshInstallEndsWithEightLongNamedPhrases();
    void existingLongNameIsNeverReplaced();
    void laterStartsChangeNothing();
    void missingOrReadOnlyProgramDirectoryIsNoFailure();
    void screenModeThreshold_data();
    void screenModeThreshold();

private:
    QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::unique_ptr<TestEnvironment> m_env;
};

void TestStartupRoutine::seedingDependsOnTheRunMarker_data()
{
    QTest::addColumn<QString>("run"); // "<missing>" for no key
    QTest::addColumn<bool>("seeds");
    QTest::newRow("missing") << "<missing>" << true;
    QTest::newRow("0") << "0" << true;
    QTest::newRow("not a number") << "five" << true;
    QTest::newRow("6") << "6" << true;
    QTest::newRow("5") << "5" << false;
    QTest::newRow("05 reads as 5") << "05" << false;
    QTest::newRow("5.0 reads as 5") << "5.0" << false;
}

void TestStartupRoutine::seedingDependsOnTheRunMarker()
{
    QFETCH(QString, run);
    QFETCH(bool, seeds);
    SettingsStore& s = m_env->settings;
    if (run != QLatin1String("<missing>"))
        s.write(QStringLiteral("startup"), QStringLiteral("run"), run);
    s.write(QStringLiteral("words"), QStringLiteral("word2"), QStringLiteral("Polly wants"));

    QCOMPARE(StartupRoutine::seedFirstRun(s), seeds);
    QCOMPARE(PhraseSlots::name(s, 2),
             seeds ? QStringLiteral("Here Kitty Kitty") : QStringLiteral("Polly wants"));
    if (seeds) {
        QCOMPARE(s.read(QStringLiteral("startup"), QStringLiteral("run")), QStringLiteral("5"));
        for (int slot = 1; slot <= 8; ++slot)
            QCOMPARE(PhraseSlots::name(s, slot), PhraseSlots::defaultName(slot));
    } else {
        QCOMPARE(s.read(QStringLiteral("startup"), QStringLiteral("run")), run);
    }
}

void TestStartupRoutine::seedingLeavesFilePathsAlone()
{
    SettingsStore& s = m_env->settings;
    PhraseSlots::write(s, 3, QStringLiteral("Hey Cutie"), QStringLiteral("/my/own/cutie.wav"));
    StartupRoutine::seedFirstRun(s);
    QCOMPARE(PhraseSlots::file(s, 3), QStringLiteral("/my/own/cutie.wav"));
    QCOMPARE(PhraseSlots::file(s, 1), QString());
}

void TestStartupRoutine::freshInstallEndsWithEightLongNamedPhrases()
{
    const QString dir = m_env->programDir;
    StartupRoutine::installShippedPhrases(dir);
    StartupRoutine::renameShippedPhrases(dir);
    QStringList expected;
    for (int slot = 1; slot <= 8; ++slot)
        expected << PhraseSlots::defaultName(slot) + QStringLiteral(".wav");
    expected.sort();
    QCOMPARE(QDir(dir).entryList(QDir::Files, QDir::Name), expected);
    for (const QString& name : expected)
        QVERIFY2(contents(dir + '/' + name).startsWith("RIFF"), qPrintable(name));
}

void TestStartupRoutine::existingLongNameIsNeverReplaced()
{
    const QString dir = m_env->programDir;
    QFile mine(dir + QStringLiteral("/Hello.wav"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("my own hello");
    mine.close();
    QFile shipped(dir + QStringLiteral("/12341.wav"));
    QVERIFY(shipped.open(QIODevice::WriteOnly));
    shipped.write("shipped hello");
    shipped.close();

    StartupRoutine::installShippedPhrases(dir);
    StartupRoutine::renameShippedPhrases(dir);
    QCOMPARE(contents(dir + QStringLiteral("/Hello.wav")), QByteArray("my own hello"));
    QCOMPARE(contents(dir + QStringLiteral("/12341.wav")), QByteArray("shipped hello"));
}

void TestStartupRoutine::laterStartsChangeNothing()
{
    const QString dir = m_env->programDir;
    StartupRoutine::installShippedPhrases(dir);
    StartupRoutine::renameShippedPhrases(dir);
    // The user recorded over "Rooster": the next start must keep that take.
    QFile rooster(dir + QStringLiteral("/Rooster.wav"));
    QVERIFY(rooster.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rooster.write("the user's own rooster");
    rooster.close();
    const QStringList before = QDir(dir).entryList(QDir::Files, QDir::Name);
    StartupRoutine::installShippedPhrases(dir);
    StartupRoutine::renameShippedPhrases(dir);
    QCOMPARE(QDir(dir).entryList(QDir::Files, QDir::Name), before);
    QCOMPARE(contents(dir + QStringLiteral("/Rooster.wav")), QByteArray("the user's own rooster"));
}

void TestStartupRoutine::missingOrReadOnlyProgramDirectoryIsNoFailure()
{
    const QString gone = m_env->root.path() + QStringLiteral("/no/such/dir");
    StartupRoutine::installShippedPhrases(gone);
    StartupRoutine::renameShippedPhrases(gone);
    QVERIFY(!QDir(gone).exists());
    // A settings file that cannot be written: seeding goes on quietly.
    SettingsStore unwritable(QStringLiteral("/proc/parlavo-cannot-write/avilo.ini"));
    StartupRoutine::seedFirstRun(unwritable);
}

void TestStartupRoutine::screenModeThreshold_data()
{
    QTest::addColumn<int>("heightPx");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("mode");
    QTest::newRow("7200 twips") << 7200 << 1440.0 << 2;
    QTest::newRow("7201 twips") << 7201 << 1440.0 << 1;
    QTest::newRow("480 px at 96 dpi is 7200 twips") << 480 << 96.0 << 2;
    QTest::newRow("600 px at 120 dpi is 7200 twips") << 600 << 120.0 << 2;
    QTest::newRow("481 px at 96 dpi") << 481 << 96.0 << 1;
    QTest::newRow("768 px at 96 dpi") << 768 << 96.0 << 1;
    QTest::newRow("1080 px at 240 dpi is 6480 twips") << 1080 << 240.0 << 2;
}

void TestStartupRoutine::screenModeThreshold()
{
    QFETCH(int, heightPx);
    QFETCH(double, dpi);
    QFETCH(int, mode);
    FakeScreen screen;
    screen.size = QSize(1000, heightPx);
    screen.dpi = dpi;
    QCOMPARE(classifyScreen(screen), mode);
}

QTEST_GUILESS_MAIN(TestStartupRoutine)
#include "TestStartupRoutine.moc"
