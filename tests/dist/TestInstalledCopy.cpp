// SPDX-License-Identifier: GPL-3.0-or-later
// The program as `cmake --install` lays it out in a prefix of its own: the
// files the desktop and the package manager look for, their agreement with
// each other and with the build, the validators' verdict, and the answers to
// --version and --help. Starting the installed copy up to its main window is
// TestStartupProcess's job, run a second time against this prefix.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

// Everything checked comes from environment variables: the install prefix, the app id, the build
// folder and the version; an unset one reads as an empty string.
class TestInstalledCopy : public QObject {
    Q_OBJECT
private slots:
    void installsWhatTheDesktopAndThePackageManagerLookFor_data();
    void installsWhatTheDesktopAndThePackageManagerLookFor();
    void installsTheBuiltHelpFiles();
    void menuEntryAndMetadataNameTheInstalledProgram();
    void validatorsAcceptTheInstalledMetadata_data();
    void validatorsAcceptTheInstalledMetadata();
    void answersInformationOptionsWithoutADisplayOrUserFiles_data();
    void answersInformationOptionsWithoutADisplayOrUserFiles();
    void qtOptionsDoNotStopTheStart();

private:
    // A path relative to the install prefix.
    static QString prefix(const QString& path)
    {
        return qEnvironmentVariable("PARLAVO_PREFIX") + '/' + path;
    }
    static QString appId() { return qEnvironmentVariable("PARLAVO_APP_ID"); }
    static QString desktopFile() { return prefix("share/applications/" + appId() + ".desktop"); }
    static QString metainfoFile() { return prefix("share/metainfo/" + appId() + ".metainfo.xml"); }
    // The installed program on fresh, empty per-user folders.
    static void prepare(QProcess& process, const QTemporaryDir& home);
    // Hidden entries count, so a single dotfile makes the folder non-empty; a folder that does not
    // exist counts as empty.
    static bool isEmptyFolder(const QString& path)
    {
        return QDir(path)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
            .isEmpty();
    }
};

void TestInstalledCopy::installsWhatTheDesktopAndThePackageManagerLookFor_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("pixels"); // an icon's width and height; 0 for other files

    QTest::newRow("program") << "bin/parlavo" << 0;
    QTest::newRow("menu entry") << "share/applications/" + appId() + ".desktop" << 0;
    QTest::newRow("AppStream") << "share/metainfo/" + appId() + ".metainfo.xml" << 0;
    QTest::newRow("manual page") << "share/man/man1/parlavo.1.gz" << 0;
    QTest::newRow("copyright") << "share/doc/parlavo/copyright" << 0;
    QTest::newRow("readme") << "share/doc/parlavo/README.md" << 0;
    // One row per icon size, named like "icon 48", where the file must be a square PNG of that
    // size.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size);
        QTest::addRow("icon %d", size) << dir + appId() + ".png" << size;
    }
}

void TestInstalledCopy::installsWhatTheDesktopAndThePackageManagerLookFor()
{
    QFETCH(QString, path);
    QFETCH(int, pixels);
    const QFileInfo file(prefix(path));
    // The path is the failure message, so a missing file is named.
    QVERIFY2(file.isFile() && file.size() > 0, qPrintable(file.filePath()));
    if (path.startsWith("bin/"))
        QVERIFY(file.isExecutable());
    if (pixels > 0) {
        // QImageReader reads the header for format and size without decoding the whole image.
        QImageReader icon(file.filePath());
        QCOMPARE(icon.format(), QByteArray("png"));
        QCOMPARE(icon.size(), QSize(pixels, pixels));
    }
}

// The help files are compiled in the build; whatever was compiled must be
// installed where the program looks for it beside its own folder.
void TestInstalledCopy::installsTheBuiltHelpFiles()
{
    const QDir built(qEnvironmentVariable("PARLAVO_BUILD_DIR") + QStringLiteral("/help"));
    const QStringList files =
        built.entryList({QStringLiteral("*.qch"), QStringLiteral("*.qhc")}, QDir::Files);
    // With no .qch or .qhc file in the build's help folder there is nothing to check.
    if (files.isEmpty())
        QSKIP("This build compiles no help files.");
    for (const QString& file : files)
        QVERIFY2(QFileInfo(prefix("share/parlavo/help/" + file)).isFile(), qPrintable(file));
}

void TestInstalledCopy::menuEntryAndMetadataNameTheInstalledProgram()
{
    QFile desktop(desktopFile());
    QVERIFY(desktop.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<QString, QString> entry;
    // Lines split at their first equals sign; lines without one, such as the group header and
    // blank lines, and lines starting with one are skipped, and a later duplicate key replaces an
    // earlier one.
    for (const QString& line : QString::fromUtf8(desktop.readAll()).split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            entry.insert(line.left(equals), line.mid(equals + 1));
    }
    // Exec must be the bare program name, with no path or arguments.
    QCOMPARE(entry.value("Exec"), QStringLiteral("parlavo"));
    QCOMPARE(entry.value("Icon"), appId());

    QFile metainfo(metainfoFile());
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    const QStringList wanted = {"id",
                                "launchable",
                                "icon",
                                "binary",
                                "name",
                                "project_license",
                                "metadata_license",
                                "content_rating"};
    QHash<QString, QString> found; // the first of each wanted element
    QString firstRelease;
    QXmlStreamReader xml(&metainfo);
    // Walks every start element; only the first of each wanted name is kept, so later elements of
    // the same name do not replace it.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        // Only the first release's version is kept; it must match the build's version below.
        if (name == "release" && firstRelease.isEmpty())
            firstRelease = xml.attributes().value("version").toString();
        else if (wanted.contains(name) && !found.contains(name))
            found.insert(name, xml.readElementText());
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(found.value("id"), appId());
    QCOMPARE(found.value("launchable"), appId() + ".desktop");
    QCOMPARE(found.value("icon"), appId());
    // The metadata's binary and name must agree with the menu entry's Exec and Name.
    QCOMPARE(found.value("binary"), entry.value("Exec"));
    QCOMPARE(found.value("name"), entry.value("Name"));
    QCOMPARE(found.value("project_license"), QStringLiteral("GPL-3.0-or-later"));
    // Any metadata licence passes as long as one is given; content_rating only has to be present.
    QVERIFY(!found.value("metadata_license").isEmpty());
    QVERIFY(found.contains("content_rating"));
    QCOMPARE(firstRelease, qEnvironmentVariable("PARLAVO_VERSION"));
}

void TestInstalledCopy::validatorsAcceptTheInstalledMetadata_data()
{
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("menu entry") << "desktop-file-validate" << QStringList{desktopFile()};
    QTest::newRow("AppStream") << "appstreamcli"
                               << QStringList{"validate", "--no-net", metainfoFile()};
}

void TestInstalledCopy::validatorsAcceptTheInstalledMetadata()
{
    QFETCH(QString, validator);
    QFETCH(QStringList, arguments);
    // A validator not on the PATH skips its row rather than failing it.
    if (QStandardPaths::findExecutable(validator).isEmpty())
        QSKIP(qPrintable(validator + " is not installed."));
    QProcess process;
    // Merged channels, so output on either stream is searched below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(validator, arguments);
    QVERIFY(process.waitForFinished(60000));
    const QString said = QString::fromUtf8(process.readAll());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(said));
    // Hints and pedantic notes may stand; warnings may not, even where the
    // validator lets them pass.
    static const QRegularExpression complaint(QStringLiteral("^(W|E): |warning:|error:"),
                                              QRegularExpression::MultilineOption |
                                                  QRegularExpression::CaseInsensitiveOption);
    // The pattern matches lines starting with "W: " or "E: ", or holding warning: or error:
    // anywhere, in any case, so "Warning:" counts too.
    QVERIFY2(!said.contains(complaint), qPrintable(said));
}

// Each XDG base folder gets a new folder under home, named by the variable in lower case, so
// XDG_CONFIG_HOME becomes home/xdg_config_home; the program finds nothing of the user's, and
// anything it writes can be found.
void TestInstalledCopy::prepare(QProcess& process, const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* folder :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString path = home.path() + '/' + QString::fromLatin1(folder).toLower();
        QDir().mkpath(path);
        env.insert(folder, path);
    }
    process.setProcessEnvironment(env);
    // The working folder is the empty home too.
    process.setWorkingDirectory(home.path());
    process.setProgram(prefix("bin/parlavo"));
}

void TestInstalledCopy::answersInformationOptionsWithoutADisplayOrUserFiles_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("answerHas");
    // The version answer must be this line exactly; the help answers need only contain the text
    // given.
    const QString version = "parlavo " + qEnvironmentVariable("PARLAVO_VERSION") + '\n';
    QTest::newRow("--version") << "--version" << version;
    QTest::newRow("-v") << "-v" << version;
    QTest::newRow("--help") << "--help"
                            << "--version";
    QTest::newRow("-h") << "-h"
                        << "--help";
}

void TestInstalledCopy::answersInformationOptionsWithoutADisplayOrUserFiles()
{
    QFETCH(QString, option);
    QFETCH(QString, answerHas);
    QTemporaryDir home;
    QProcess process;
    prepare(process, home);
    // With no display to reach, any window, splash or audio set-up would end
    // the program with an error instead of the answer.
    QProcessEnvironment env = process.processEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    process.setProcessEnvironment(env);
    process.setArguments({option});
    process.start();
    QVERIFY(process.waitForFinished(10000));
    const QString answer = QString::fromUtf8(process.readAllStandardOutput());
    // Standard error is the failure message.
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             process.readAllStandardError().constData());
    // Only the version answers end in a newline, and that is what selects the exact comparison.
    if (answerHas.endsWith('\n'))
        QCOMPARE(answer, answerHas);
    else
        QVERIFY2(answer.contains(answerHas), qPrintable(answer));
    // No settings, no lock, no program directory.
    QVERIFY(isEmptyFolder(env.value("XDG_CONFIG_HOME")));
    QVERIFY(isEmptyFolder(env.value("XDG_DATA_HOME")));
}

// Qt's own single-dash options are no bundles of one-letter options:
// "-reverse" holds a "v", yet the program starts as usual.
void TestInstalledCopy::qtOptionsDoNotStopTheStart()
{
    QTemporaryDir home;
    QProcess process;
    prepare(process, home);
    QProcessEnvironment env = process.processEnvironment();
    // The offscreen platform lets the program create its windows with no display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.setArguments({"-reverse"});
    process.start();
    QVERIFY(process.waitForStarted(5000));
    // First-run seeding writes the settings after the options are read.
    const QString settings = env.value("XDG_CONFIG_HOME") + "/avilo/avilo.ini";
    // Waits up to 15 seconds until the settings file has content, which comes only after the
    // options were read, or until the process has ended.
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo(settings).size() > 0 || process.state() == QProcess::NotRunning, 15000);
    // Still running after the wait, so the option did not end it.
    QCOMPARE(process.state(), QProcess::Running);
    // Nothing was printed, so -reverse was not answered as -v.
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    // terminate asks the program to quit; the wait then gives it 10 seconds.
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestInstalledCopy)
#include "TestInstalledCopy.moc"
