// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramData.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// What earlier versions kept among the settings and the program now keeps in
// its data folder: moved once, at the first start, and only once it is safe
// in the data.
class TestProgramData : public QObject {
    Q_OBJECT
private slots:
    // Gives each test a fresh folder with a settings path under config/avilo. The data path is
    // built by ProgramData::pathIn from data/avilo.
    void init();
    void oldValuesMoveOutOfTheSettings_data();
    void oldValuesMoveOutOfTheSettings();
    void dataThatCannotBeWrittenLeavesTheSettingsAlone();
    void theDataFileIsTheOwnersAloneWhateverTheUmask();

private:
    // Creates the settings folder first, since the temporary folder starts empty.
    void writeSettings(const QByteArray& bytes);
    // A missing file reads as empty. The third row relies on this for data that is never written.
    QByteArray bytesOf(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_settingsPath;
    QString m_dataPath;
};

void TestProgramData::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settingsPath = m_dir->filePath(u"config/avilo/avilo.ini"_s);
    m_dataPath = ProgramData::pathIn(m_dir->filePath(u"data/avilo"_s));
}

void TestProgramData::writeSettings(const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(m_settingsPath).absolutePath()));
    QFile file(m_settingsPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Row one: day and used in limit, and file1 and word1 in loudness, move to the data. minutes, on,
// volume1 and target stay. Row two: sections left empty are removed, and only startup remains. Row
// three: file9 names no slot, so nothing moves and no data is written.
void TestProgramData::oldValuesMoveOutOfTheSettings_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("settingsAfter");
    QTest::addColumn<QByteArray>("dataAfter");
    QTest::newRow("both sections, the owner's values among them")
        << QByteArray("[limit]\nday=2026-03-01\nminutes=90\non=1\nused=600\n\n"
                      "[loudness]\nfile1=/home/me/Polly.wav\nvolume1=-3\n"
                      "word1=-26.00 -8.00 1234 1767225600000\ntarget=-23\n\n"
                      "[words]\nword1=Polly\n")
        << QByteArray("[limit]\nminutes=90\non=1\n\n"
                      "[loudness]\nvolume1=-3\ntarget=-23\n\n"
                      "[words]\nword1=Polly\n")
        << QByteArray("[loudness]\nfile1=/home/me/Polly.wav\n"
                      "word1=-26.00 -8.00 1234 1767225600000\n\n"
                      "[limit]\nday=2026-03-01\nused=600\n");
    QTest::newRow("sections that held only data go")
        << QByteArray("[limit]\nday=2026-03-01\nused=48\n\n"
                      "[loudness]\nfile8=/p/8.wav\nword8=-20.00 -1.00 1 2\n\n"
                      "[startup]\nrun=5\n")
        << QByteArray("[startup]\nrun=5\n")
        << QByteArray("[loudness]\nfile8=/p/8.wav\nword8=-20.00 -1.00 1 2\n\n"
                      "[limit]\nday=2026-03-01\nused=48\n");
    QTest::newRow("nothing to move: the settings file is not touched")
        << QByteArray("[limit]\nminutes=90\n\n[loudness]\nvolume2=3\nfile9=/not/a/slot\n")
        << QByteArray("[limit]\nminutes=90\n\n[loudness]\nvolume2=3\nfile9=/not/a/slot\n")
        << QByteArray();
}

void TestProgramData::oldValuesMoveOutOfTheSettings()
{
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, settingsAfter);
    QFETCH(QByteArray, dataAfter);
    writeSettings(old);
    // The inode is taken before the move. An unchanged inode afterwards shows the settings file
    // was not replaced.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(m_settingsPath).constData(), &before), 0);
    {
        SettingsStore settings(m_settingsPath);
        SettingsStore data(m_dataPath, SettingsStore::Access::OwnerOnly);
        // True means the move succeeded. A second call right after must also succeed and change
        // nothing.
        QVERIFY(ProgramData::moveOutOfSettings(settings, data));
        QCOMPARE(bytesOf(m_settingsPath), settingsAfter);
        QCOMPARE(bytesOf(m_dataPath), dataAfter);
        // Read once: the next start finds nothing more to move.
        QVERIFY(ProgramData::moveOutOfSettings(settings, data));
    }
    // Both stores are now destroyed, and neither file changed on the way out.
    QCOMPARE(bytesOf(m_settingsPath), settingsAfter);
    QCOMPARE(bytesOf(m_dataPath), dataAfter);
    // Only the row with nothing to move requires the settings file to stay the same inode.
    if (old == settingsAfter) {
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(m_settingsPath).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
    }
}

void TestProgramData::dataThatCannotBeWrittenLeavesTheSettingsAlone()
{
    const QByteArray old = "[limit]\nday=2026-03-01\nused=600\n";
    writeSettings(old);
    // Something that is no file stands where the data would go.
    QVERIFY(QDir().mkpath(m_dataPath));
    SettingsStore settings(m_settingsPath);
    SettingsStore data(m_dataPath, SettingsStore::Access::OwnerOnly);
    // The data cannot be written, so the call fails and the settings keep every byte, and the
    // values are not lost.
    QVERIFY(!ProgramData::moveOutOfSettings(settings, data));
    QCOMPARE(bytesOf(m_settingsPath), old);
    // Moved once it can be.
    QVERIFY(QDir().rmdir(m_dataPath));
    QVERIFY(ProgramData::moveOutOfSettings(settings, data));
    QCOMPARE(data.read(u"limit"_s, u"used"_s), u"600"_s);
    // limit was the only section, so nothing is left in the settings.
    QCOMPARE(bytesOf(m_settingsPath), QByteArray());
}

void TestProgramData::theDataFileIsTheOwnersAloneWhateverTheUmask()
{
    // umask 0 would leave new files readable by all. OwnerOnly access must give 0700 and 0600
    // regardless.
    const mode_t was = ::umask(0);
    SettingsStore data(m_dataPath, SettingsStore::Access::OwnerOnly);
    const bool written = data.write(u"limit"_s, u"used"_s, u"60"_s);
    // Its copy of a file it could not read all of too.
    QFile::remove(m_dataPath);
    {
        QFile damaged(m_dataPath);
        damaged.open(QIODevice::WriteOnly);
        damaged.write("[limit\nused=60\n");
        // The damaged file is made owner-only itself, so the 0600 checked below reflects what the
        // store wrote.
        damaged.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const bool rewritten = data.write(u"limit"_s, u"used"_s, u"120"_s);
    ::umask(was);
    QVERIFY(written);
    QVERIFY(rewritten);
    const QDir folder = QFileInfo(m_dataPath).absoluteDir();
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(folder.path()).constData(), &info), 0);
    // The 07777 mask keeps the permission bits, including setuid, setgid and sticky, and drops the
    // file-type bits.
    QCOMPARE(info.st_mode & 07777, mode_t(0700));
    const QStringList files = folder.entryList(QDir::Files);
    QCOMPARE(files.size(), 2); // the data and the copy of the damaged one
    for (const QString& name : files) {
        QCOMPARE(::stat(QFile::encodeName(folder.filePath(name)).constData(), &info), 0);
        QVERIFY2((info.st_mode & 07777) == 0600, qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(TestProgramData)
#include "TestProgramData.moc"
