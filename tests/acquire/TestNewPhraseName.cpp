// SPDX-License-Identifier: GPL-3.0-or-later
#include "NewPhraseName.h"
#include "ProcessLauncher.h"
#include "SoundLevelTool.h"

#include <QtTest>

// Records every command line it is asked to start and succeeds only for programs listed in
// installed; trimmed drops the trailing space when there are no arguments, e.g. "pavucontrol "
// becomes "pavucontrol".
class ScriptedLauncher : public ProcessLauncher {
public:
    QStringList installed;
    QStringList tried;
    bool start(const QString& program, const QStringList& arguments) override
    {
        tried.append((program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))).trimmed());
        return installed.contains(program);
    }
};

// The rules around a new recording that need no window: which typed names
// may become a file, and which sound-level tool starts.
class TestNewPhraseName : public QObject {
    Q_OBJECT
private slots:
    void onlyPlainFileNamesPass_data();
    void onlyPlainFileNamesPass();
    void soundLevelToolIsTheFirstThatStarts_data();
    void soundLevelToolIsTheFirstThatStarts();
    void noSoundLevelToolNamesWhatWasLookedFor();
};

void TestNewPhraseName::onlyPlainFileNamesPass_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("usable");
    QTest::newRow("a phrase") << "Polly want a cracker" << true;
    QTest::newRow("punctuation and stops inside") << "Go ahead Punk, Make my Day." << true;
    QTest::newRow("beyond Latin-1") << "Привет, птичка" << true;
    QTest::newRow("a backslash is an ordinary character here") << "a\\b" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a separator") << "birds/Polly" << false;
    QTest::newRow("climbing out") << "../../etc/x" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("a hidden file") << ".Polly" << false;
    QTest::newRow("a control character") << QString("Pol\x01ly") << false;
    QTest::newRow("a tab") << "Pol\tly" << false;
    // temp followed by digits is refused, while "temp" on its own passes.
    QTest::newRow("a backup's name") << "temp1" << false;
    QTest::newRow("a backup's name, many digits") << "temp27" << false;
    QTest::newRow("temp alone is a phrase") << "temp" << true;
    // 252 ASCII characters fail and 251 pass; 84 copies of U+4E2D take 3 bytes each in UTF-8, 252
    // bytes in all, so the limit is on bytes, not characters.
    QTest::newRow("too long for the file system") << QString(252, QLatin1Char('a')) << false;
    QTest::newRow("just fits") << QString(251, QLatin1Char('a')) << true;
    QTest::newRow("too long in bytes, short in characters") << QString(84, QChar(0x4E2D)) << false;
}

void TestNewPhraseName::onlyPlainFileNamesPass()
{
    QFETCH(QString, name);
    QFETCH(bool, usable);
    // An empty optional means the name is usable; a refusal must come with a non-empty
    // explanation.
    const auto problem = NewPhraseName::problem(name);
    QCOMPARE(!problem.has_value(), usable);
    if (problem)
        QVERIFY(!problem->isEmpty());
}

void TestNewPhraseName::soundLevelToolIsTheFirstThatStarts_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("tried");
    // tried lists, in order, every command attempted; the search stops at the first one that
    // starts.
    QTest::newRow("pavucontrol first")
        << "GNOME" << QStringList{"pavucontrol", "gnome-control-center"}
        << QStringList{"pavucontrol"};
    QTest::newRow("then pwvucontrol")
        << "GNOME" << QStringList{"pwvucontrol"} << QStringList{"pavucontrol", "pwvucontrol"};
    // A desktop value made of several names joined by colons still selects GNOME's panel.
    QTest::newRow("then GNOME's sound panel")
        << "ubuntu:GNOME" << QStringList{"gnome-control-center"}
        << QStringList{"pavucontrol", "pwvucontrol", "gnome-control-center sound"};
    // On KDE, systemsettings is tried before any GNOME program, and nothing is tried after it
    // starts.
    QTest::newRow("KDE's own before GNOME's")
        << "KDE" << QStringList{"systemsettings"}
        << QStringList{"pavucontrol", "pwvucontrol", "systemsettings kcm_pulseaudio"};
}

void TestNewPhraseName::soundLevelToolIsTheFirstThatStarts()
{
    QFETCH(QString, desktop);
    QFETCH(QStringList, installed);
    QFETCH(QStringList, tried);
    ScriptedLauncher launcher;
    launcher.installed = installed;
    // Null means the caller does not ask for the list of programs looked for.
    QVERIFY(SoundLevelTool::start(launcher, desktop, nullptr));
    QCOMPARE(launcher.tried, tried);
}

void TestNewPhraseName::noSoundLevelToolNamesWhatWasLookedFor()
{
    ScriptedLauncher launcher;
    QString lookedFor;
    // Nothing is installed and no desktop is given, so every attempt fails.
    QVERIFY(!SoundLevelTool::start(launcher, QString(), &lookedFor));
    // With no desktop given, the programs named are pavucontrol, pwvucontrol and
    // gnome-control-center, and systemsettings is not among them.
    QCOMPARE(lookedFor, QStringLiteral("pavucontrol, pwvucontrol or gnome-control-center"));
}

// Nothing here needs widgets, so only a QCoreApplication is created.
QTEST_GUILESS_MAIN(TestNewPhraseName)
#include "TestNewPhraseName.moc"
