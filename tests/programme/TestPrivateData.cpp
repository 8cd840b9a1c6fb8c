// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutSounds.h"
#include "FakeTimeSource.h"
#include "ClipStore.h"
#include "FileSteps.h"
#include "JournalService.h"
#include "JournalWriter.h"
#include "ProgramDirectory.h"
#include "SoundFile.h"
#include "StartupRoutine.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fixed instant in milliseconds since the epoch, so the journal stretch and the clip both get a
// known time instead of the clock's.
constexpr qint64 Morning = 1768467600000; // 2026-01-15 09:00 UTC

// Returns the permission bits of the file, including the setuid, setgid and sticky bits kept by
// the 07777 mask, or -1 when stat fails. stat follows a symbolic link, so a link reports its
// target's mode.
int modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// chmod follows a symbolic link too; returns true only when the call succeeded.
bool setMode(const QString& path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// The data folder in a home of its own, and the umask, for as long as it lives.
class PrivateHome {
public:
    // ::umask returns the previous mask, which is kept so the destructor can put it back. m_root
    // is declared before m_umask and so is built first, and XDG_DATA_HOME can point into it; the
    // test at the start of everythingMadeIsTheOwnersAlone checks that programDirectory follows
    // this variable.
    explicit PrivateHome(int umask) : m_umask(::umask(mode_t(umask)))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("share"))));
    }
    // Unsets the variable rather than restoring any earlier value, then restores the umask; the
    // temporary root is removed afterwards, when the member is destroyed.
    ~PrivateHome()
    {
        qunsetenv("XDG_DATA_HOME");
        ::umask(m_umask);
    }
    // A copy would unset the variable and restore the umask a second time when it died.
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    // The data folder the program is expected to use: XDG_DATA_HOME followed by "avilo".
    QString dataFolder() const { return m_root.filePath(QStringLiteral("share/avilo")); }
    // A path under the temporary root but outside the data folder, used as the target of links.
    QString outside(const QString& name) const { return m_root.filePath(name); }

private:
    QTemporaryDir m_root;
    mode_t m_umask;
};

} // namespace

// What the program keeps of a household is its owner's alone, whatever the
// umask it was started with and whatever an older version left.
class TestPrivateData : public QObject {
    Q_OBJECT
private slots:
    void everythingMadeIsTheOwnersAlone_data();
    void everythingMadeIsTheOwnersAlone();
    void whatAnOlderVersionLeftOpenIsShutAtTheStart_data();
    void whatAnOlderVersionLeftOpenIsShutAtTheStart();
};

// With 022 and 002 a file the program creates without care would keep group or other read bits.
// 077 is already private. Every row expects the same 0700 and 0600 result.
void TestPrivateData::everythingMadeIsTheOwnersAlone_data()
{
    QTest::addColumn<int>("umask");
    QTest::newRow("umask 022") << 022;
    QTest::newRow("umask 002, a group of one's own") << 002;
    QTest::newRow("umask 077") << 077;
}

void TestPrivateData::everythingMadeIsTheOwnersAlone()
{
    QFETCH(int, umask);
    // Must live for the whole test so the environment variable and umask hold while the program
    // creates its files.
    const PrivateHome home(umask);
    const QString data = programDirectory();
    QCOMPARE(data, home.dataFolder());
    // 1600 samples at a constant level; written at 16000 Hz they last 1600 / 16000 = 0.1 s.
    const std::vector<int16_t> samples(1600, 1000);
    const QString journal = JournalService::pathIn(data);
    // wrong gathers "name is 0mode" for each bad entry so one run reports them all; seen gathers
    // every relative name that was checked.
    QStringList wrong;
    QStringList seen;
    {
        // The writer lives only inside this block, so the walk below runs while the journal is
        // still open.
        FakeTimeSource time;
        JournalWriter writer(journal, time);
        Journal::Stretch stretch;
        stretch.startMs = stretch.endMs = Morning;
        stretch.phrase = QStringLiteral("Hello");
        writer.beginStretch(stretch);
        // Flushes so the journal's files exist on disk before the folder is walked.
        writer.flush();
        // A clip heard from the bird, as the listening writes it.
        QVERIFY(!writer.clips()
                     .add(Morning,
                          [&](const QString& path) {
                              // The store picks the clip's path and the lambda writes the FLAC
                              // there; an empty path in the result means the add failed.
                              return SoundFile::writePcm16Mono(path, samples, 16000,
                                                               SoundFile::Container::Flac);
                          })
                     .path.isEmpty());
        // A take saved by the recorder, and the backup it makes first.
        QVERIFY(SoundFile::writePcm16Mono(data + QStringLiteral("/My phrase.wav"), samples, 16000));
        QVERIFY(FileSteps::emptyReplacing(data + QStringLiteral("/temp1.wav")));
        StartupRoutine::installShippedPhrases(data);
        AboutSounds::installMissing(data);

        // While the journal is open its log and index are there too.
        QStringList paths{data};
        // QDirIterator does not return its own root, so data was put in the list first. Hidden and
        // System make dot files and special files count too, and Subdirectories reaches into the
        // clip folder.
        QDirIterator all(data,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
        while (all.hasNext())
            paths.append(all.next());
        for (const QString& path : std::as_const(paths)) {
            // The mode must match exactly: folders 0700, everything else 0600. An extra owner bit
            // fails just as a group bit does.
            const int wanted = QFileInfo(path).isDir() ? 0700 : 0600;
            // The data folder itself becomes ".", which is why "." is among the expected names
            // below.
            const QString name = QDir(data).relativeFilePath(path);
            seen.append(name);
            // An entry that cannot be stat'ed gives -1 and is reported as wrong as well.
            if (modeOf(path) != wanted)
                wrong.append(name + QStringLiteral(" is 0") + QString::number(modeOf(path), 8));
        }
    }
    // seen was filled while the journal was open, so the journal's -wal and -shm companions must
    // have been among the checked entries.
    for (const char* made : {".", "journal.db", "journal.db-wal", "journal.db-shm", "heard",
                             "My phrase.wav", "temp1.wav", "12341.wav", "nshot.wav"})
        QVERIFY2(seen.contains(QLatin1String(made)), made);
    // The clip's name is chosen by the store, so only its prefix is required; on failure every
    // seen name is printed.
    QVERIFY2(std::any_of(seen.begin(), seen.end(),
                         [](const QString& name) { return name.startsWith("heard/heard-"); }),
             qPrintable(seen.join(", ")));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
}

// entry is relative to the data folder, and an empty entry means the folder itself. kind says what
// to create there; before is the mode set first and after is the mode expected once the program
// has started.
void TestPrivateData::whatAnOlderVersionLeftOpenIsShutAtTheStart_data()
{
    QTest::addColumn<QString>("entry"); // in the data folder
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("the data folder") << ""
                                     << "folder" << 0755 << 0700;
    QTest::newRow("the journal") << "journal.db"
                                 << "file" << 0644 << 0600;
    QTest::newRow("the journal's log") << "journal.db-wal"
                                       << "file" << 0644 << 0600;
    QTest::newRow("a phrase the owner recorded") << "Hello.wav"
                                                 << "file" << 0664 << 0600;
    QTest::newRow("the clip folder") << "heard"
                                     << "folder" << 0755 << 0700;
    QTest::newRow("a clip") << "heard/heard-20260115-090000-000.flac"
                            << "file" << 0644 << 0600;
    // For a symbolic link and for a hard link the file lives outside the folder, and its 0644 must
    // stay: starting the program must not change a file reached through a name in the folder.
    QTest::newRow("a file outside that a link in the folder leads to") << "Linked.wav"
                                                                       << "link" << 0644 << 0644;
    QTest::newRow("a file outside with a second name in the folder")
        << "temp1.wav"
        << "second name" << 0644 << 0644;
}

void TestPrivateData::whatAnOlderVersionLeftOpenIsShutAtTheStart()
{
    QFETCH(QString, entry);
    QFETCH(QString, kind);
    QFETCH(int, before);
    QFETCH(int, after);
    // 022 is the umask under which the older layout below is created, though every mode is then
    // set explicitly.
    const PrivateHome home(022);
    const QString data = home.dataFolder();
    const QString heard = ClipStore::folderIn(data);
    // As an older version made them.
    QVERIFY(QDir().mkpath(heard));
    QVERIFY(setMode(data, 0755) && setMode(heard, 0755));
    QString path = data + QLatin1Char('/') + entry;
    if (kind == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind != QLatin1String("folder")) {
        const QString target = home.outside(QStringLiteral("elsewhere.wav"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(target, path));
        else
            QCOMPARE(
                ::link(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()),
                0);
        path = target;
    }
    // For folder rows, path is data plus "/" or the clip folder, so the folder's own mode is set.
    QVERIFY(setMode(path, before));

    // Runs what the start runs, looking up the directory and opening the clip store, then reads
    // the mode. The modes are compared as octal strings so a failure prints readable modes.
    QCOMPARE(programDirectory(), data);
    const ClipStore clips(heard);
    QCOMPARE(QString::number(modeOf(path), 8), QString::number(after, 8));
}

// Runs with a QCoreApplication: no widgets are needed.
QTEST_GUILESS_MAIN(TestPrivateData)
#include "TestPrivateData.moc"
