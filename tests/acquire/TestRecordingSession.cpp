// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeldPaths.h"
#include "RecordingSession.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using Files = QMap<QString, QString>; // file name -> content; "-" missing

// The files behind one opening of the recorder, over a real program
// directory. Slot 3 holds "Hey Cutie.wav", slot 1 "Hello.wav". A step is one
// of: own[:file] (Record over the slot's file), new:name (Record into a new
// name), hold:file / release:file (a player holds it), slotfile:file=content
// (another slot's file), fifo:file / folder:file (one in the file's place),
// written (the recording renamed over its file, as the player saves it),
// save (written, then the slot stored), fail (a save that failed), no
// (closed without saving).
class TestRecordingSession : public QObject {
    Q_OBJECT
private slots:
    void nothingIsLostUnlessSavedOver_data();
    void nothingIsLostUnlessSavedOver();
    void backupsThatCannotBePutBackAreKept();
    void backupsTakeNoCopyWhereTheyNeedNone_data();
    void backupsTakeNoCopyWhereTheyNeedNone();

private:
    // Every row of the data-driven test shares this one temporary directory, because m_dir lives
    // as long as the test object; this is why each row wipes the directory first.
    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    void write(const QString& name, const QByteArray& content);
    QString content(const QString& name) const;
    QTemporaryDir m_dir;
};

// Creates the named file or truncates it, then writes the content; a failed open fails the running
// test through QVERIFY.
void TestRecordingSession::write(const QString& name, const QByteArray& content)
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Gives the file's text, "-" when it cannot be opened, or "not a file" for anything existing that
// is not a regular file; the Files table of each row compares against these strings.
QString TestRecordingSession::content(const QString& name) const
{
    // Never opened when it is not an ordinary file: a FIFO would not answer.
    const QFileInfo info(path(name));
    // A folder is caught here as well, so the folder rows read "not a file" too.
    if (info.exists() && !info.isFile())
        return QStringLiteral("not a file");
    QFile file(path(name));
    // A missing file fails to open, so it reads as "-", the missing marker of Files.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("-");
    return QString::fromUtf8(file.readAll());
}

// Each row gives the steps run against a fresh session, the results logged in order by the prepare
// steps only, and the expected content of some files afterwards; files a row does not list are not
// checked.
void TestRecordingSession::nothingIsLostUnlessSavedOver_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<Files>("after");

    const QString cutie = QStringLiteral("Hey Cutie.wav");
    // Backups are numbered from temp1 in the program directory; a save keeps the backup, so the
    // old sound stays on disk.
    QTest::newRow("own file, saved: the recording in it, temp1 the old sound")
        << QStringList{"own", "save"} << QStringList{"ready"}
        << Files{{cutie, "REC"}, {"temp1.wav", "cutie"}, {"Hello.wav", "hello"}};
    QTest::newRow("own file, No: put back, backup deleted")
        << QStringList{"own", "no"} << QStringList{"ready"}
        << Files{{cutie, "cutie"}, {"temp1.wav", "-"}};
    QTest::newRow("own file twice, No: put back from temp1, both backups deleted")
        << QStringList{"own", "own", "no"} << QStringList{"ready", "ready"}
        << Files{{cutie, "cutie"}, {"temp1.wav", "-"}, {"temp2.wav", "-"}};
    // Two prepares of the same file make two backups, and both hold "cutie" because the recording
    // is written only after both.
    QTest::newRow("own file twice, saved: both backups hold the old sound (it was never emptied)")
        << QStringList{"own", "own", "save"} << QStringList{"ready", "ready"}
        << Files{{cutie, "REC"}, {"temp1.wav", "cutie"}, {"temp2.wav", "cutie"}};
    QTest::newRow("own file: untouched until the recording is written")
        << QStringList{"own"} << QStringList{"ready"}
        << Files{{cutie, "cutie"}, {"temp1.wav", "cutie"}};
    QTest::newRow("own file, written but the slot not stored: the old sound back")
        << QStringList{"own", "written", "no"} << QStringList{"ready"}
        << Files{{cutie, "cutie"}, {"temp1.wav", "-"}};
    QTest::newRow("new name, written but the slot not stored: no file left")
        << QStringList{"new:Polly", "written", "no"} << QStringList{"ready"}
        << Files{{"Polly.wav", "-"}, {cutie, "cutie"}, {"temp1.wav", "-"}};
    // Only prepare steps log a result, so three steps give one entry here.
    QTest::newRow("own file is a FIFO: refused unopened, no backup")
        << QStringList{"fifo:Hey Cutie.wav", "own", "no"} << QStringList{"not a file"}
        << Files{{cutie, "not a file"}, {"temp1.wav", "-"}};
    QTest::newRow("own file is a folder: refused, no backup")
        << QStringList{"folder:Hey Cutie.wav", "own", "no"} << QStringList{"not a file"}
        << Files{{cutie, "not a file"}, {"temp1.wav", "-"}};
    QTest::newRow("new name is a FIFO: refused unopened")
        << QStringList{"fifo:Polly.wav", "new:Polly", "no"} << QStringList{"not a file"}
        << Files{{"Polly.wav", "not a file"}, {cutie, "cutie"}, {"temp1.wav", "-"}};
    // hold makes the player hold the file, so prepareOwnFile answers InUse and makes no backup;
    // the row never calls putBack, yet the session must still end with no changes.
    QTest::newRow("own file held by the preview: nothing touched")
        << QStringList{"hold:Hey Cutie.wav", "own"} << QStringList{"in use"}
        << Files{{cutie, "cutie"}, {"temp1.wav", "-"}};
    // After release the second prepare succeeds, so results has two entries and there is a single
    // backup, temp1.
    QTest::newRow("own file, Yes to the question after release")
        << QStringList{"hold:Hey Cutie.wav", "own", "release:Hey Cutie.wav", "own", "save"}
        << QStringList{"in use", "ready"} << Files{{cutie, "REC"}, {"temp1.wav", "cutie"}};
    QTest::newRow("own file that did not exist, No: still no file")
        << QStringList{"own:Missing.wav", "no"} << QStringList{"ready"}
        << Files{{"Missing.wav", "-"}, {"temp1.wav", "-"}};
    QTest::newRow("new name, saved: slot's file untouched, no backup")
        << QStringList{"new:Polly", "save"} << QStringList{"ready"}
        << Files{{"Polly.wav", "REC"}, {cutie, "cutie"}, {"temp1.wav", "-"}};
    QTest::newRow("new name, No: no file made")
        << QStringList{"new:Polly", "no"} << QStringList{"ready"}
        << Files{{"Polly.wav", "-"}, {cutie, "cutie"}, {"temp1.wav", "-"}};
    // Hello.wav is among the protected paths, so taking it as a new name backs it up as the own
    // file would be.
    QTest::newRow("new name is another slot's file, No: put back")
        << QStringList{"new:Hello", "no"} << QStringList{"ready"}
        << Files{{"Hello.wav", "hello"}, {"temp1.wav", "-"}};
    QTest::newRow("new name is another slot's file, saved: backed up first")
        << QStringList{"new:Hello", "save"} << QStringList{"ready"}
        << Files{{"Hello.wav", "REC"}, {"temp1.wav", "hello"}, {cutie, "cutie"}};
    QTest::newRow("new name is the slot's own held file: the question first")
        << QStringList{"hold:Hey Cutie.wav", "new:Hey Cutie"} << QStringList{"in use"}
        << Files{{cutie, "cutie"}, {"temp1.wav", "-"}};
    QTest::newRow("own file then new name, No: both put back")
        << QStringList{"own", "new:Polly", "no"} << QStringList{"ready", "ready"}
        << Files{{cutie, "cutie"}, {"Polly.wav", "-"}, {"temp1.wav", "-"}};
    // The slot's file reads "cutie" again after switching to Polly, while temp1 still holds its
    // copy after the save.
    QTest::newRow("own file then new name, saved: the slot's old file back on disk")
        << QStringList{"own", "new:Polly", "save"} << QStringList{"ready", "ready"}
        << Files{{cutie, "cutie"}, {"Polly.wav", "REC"}, {"temp1.wav", "cutie"}};
    // Two backups here: temp1 for the slot's own file and temp2 for Hello.wav; No deletes both and
    // puts both sounds back.
    QTest::newRow("own file then another slot's name, No: both put back")
        << QStringList{"own", "new:Hello", "no"} << QStringList{"ready", "ready"}
        << Files{{cutie, "cutie"}, {"Hello.wav", "hello"}, {"temp1.wav", "-"}, {"temp2.wav", "-"}};
    // "fail" runs the same putBack as "no"; only the row's meaning differs.
    QTest::newRow("own file, failing save: the old sound back")
        << QStringList{"own", "fail"} << QStringList{"ready"}
        << Files{{cutie, "cutie"}, {"temp1.wav", "-"}};
    QTest::newRow("another slot's name, failing save: its sound back")
        << QStringList{"new:Hello", "fail"} << QStringList{"ready"}
        << Files{{"Hello.wav", "hello"}, {"temp1.wav", "-"}};
    // slotfile writes temp1.wav and also adds it to the protected paths, so the session must pass
    // over that name and back up into temp2.
    QTest::newRow("a backup never replaces a slot's file")
        << QStringList{"slotfile:temp1.wav=seven", "own", "save"} << QStringList{"ready"}
        << Files{{"temp1.wav", "seven"}, {"temp2.wav", "cutie"}, {cutie, "REC"}};
    // old writes temp1.wav without protecting it, so the session may put its backup there, and no
    // temp2 appears.
    QTest::newRow("an old backup nobody uses is replaced")
        << QStringList{"old:temp1.wav=older", "own", "save"} << QStringList{"ready"}
        << Files{{"temp1.wav", "cutie"}, {"temp2.wav", "-"}};
}

void TestRecordingSession::nothingIsLostUnlessSavedOver()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, results);
    QFETCH(Files, after);

    // Removing and recreating the directory keeps a backup, FIFO or folder left by an earlier row
    // out of this one.
    QVERIFY(QDir(m_dir.path()).removeRecursively());
    QDir().mkpath(m_dir.path());
    write(QStringLiteral("Hey Cutie.wav"), "cutie");
    write(QStringLiteral("Hello.wav"), "hello");
    // Taken before any step, so the end check can compare a put-back file with the file as first
    // written.
    const QFile::Permissions cutiePermissions =
        QFile::permissions(path(QStringLiteral("Hey Cutie.wav")));
    HeldPaths held;
    RecordingSession session(m_dir.path(), held);
    session.setOriginal(path(QStringLiteral("Hey Cutie.wav")));
    // setProtectedPaths gets the whole list each time, which is why slotfile steps append to this
    // list and pass it again.
    QStringList protectedPaths{path(QStringLiteral("Hey Cutie.wav")),
                               path(QStringLiteral("Hello.wav"))};
    session.setProtectedPaths(protectedPaths);

    QStringList got;
    // Any Result other than the three named reads as "failed", which no row expects.
    const auto log = [&](RecordingSession::Result r) {
        got.append(r == RecordingSession::Result::Ready      ? QStringLiteral("ready")
                   : r == RecordingSession::Result::InUse    ? QStringLiteral("in use")
                   : r == RecordingSession::Result::NotAFile ? QStringLiteral("not a file")
                                                             : QStringLiteral("failed"));
    };
    for (const QString& step : steps) {
        // section from 1 keeps everything after the first colon: "slotfile:temp1.wav=seven" gives
        // "temp1.wav=seven", and plain "own" gives an empty string.
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (step == QLatin1String("own")) {
            log(session.prepareOwnFile(path(QStringLiteral("Hey Cutie.wav"))));
        } else if (step.startsWith(QLatin1String("own:"))) {
            // own:Missing.wav names a file that does not exist; the row expects Ready, and no
            // backup is left once put back.
            log(session.prepareOwnFile(path(arg)));
        } else if (step.startsWith(QLatin1String("new:"))) {
            // prepareNewName gets the bare name, such as "Polly"; the rows expect the file
            // Polly.wav in the program directory.
            log(session.prepareNewName(arg));
        } else if (step.startsWith(QLatin1String("hold:"))) {
            held.hold(path(arg));
        } else if (step.startsWith(QLatin1String("release:"))) {
            held.release(path(arg));
        } else if (step.startsWith(QLatin1String("slotfile:")) ||
                   step.startsWith(QLatin1String("old:"))) {
            // Split at the first '=': "temp1.wav=seven" writes "seven" into temp1.wav.
            write(arg.section(QLatin1Char('='), 0, 0), arg.section(QLatin1Char('='), 1).toUtf8());
            if (step.startsWith(QLatin1String("slotfile:"))) {
                protectedPaths.append(path(arg.section(QLatin1Char('='), 0, 0)));
                session.setProtectedPaths(protectedPaths);
            }
        } else if (step.startsWith(QLatin1String("fifo:"))) {
            // Whatever has the name is removed first, since mkfifo fails on a name that is already
            // taken.
            QFile::remove(path(arg));
            QCOMPARE(::mkfifo(QFile::encodeName(path(arg)).constData(), 0644), 0);
        } else if (step.startsWith(QLatin1String("folder:"))) {
            // mkpath makes a folder under the file's name, which the session must then refuse.
            QFile::remove(path(arg));
            QVERIFY(QDir().mkpath(path(arg)));
        } else if (step == QLatin1String("written") || step == QLatin1String("save")) {
            // QSaveFile writes a temporary file and renames it over recPath on commit, so the old
            // file is replaced rather than rewritten in place.
            QSaveFile recording(session.recPath());
            QVERIFY(recording.open(QIODevice::WriteOnly));
            recording.write("REC");
            QVERIFY(recording.commit());
            // written comes only after the commit, once the recording is on disk; saved then marks
            // the slot as stored.
            session.written();
            if (step == QLatin1String("save"))
                session.saved();
        } else if (step == QLatin1String("no") || step == QLatin1String("fail")) {
            // Every row expects putBack to succeed, after No and after a failed save alike.
            QVERIFY(session.putBack());
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
    }
    // got holds entries only from prepare steps.
    QCOMPARE(got, results);
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        QVERIFY2(content(it.key()) == it.value(),
                 qPrintable(it.key() + ": " + content(it.key()) + ", expected " + it.value()));
    // Each row must end with nothing pending: saved, put back, or never prepared.
    QVERIFY(!session.hasChanges());
    // A file put back is the file it was, down to its permissions.
    if (content(QStringLiteral("Hey Cutie.wav")) == QLatin1String("cutie"))
        QCOMPARE(QFile::permissions(path(QStringLiteral("Hey Cutie.wav"))), cutiePermissions);
    // No half-written copies are left behind.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".copy-*")}, QDir::Files | QDir::Hidden),
             QStringList());
}

// After the recording is written over the slot's file, a folder takes the file's place; putBack
// must fail and keep both the backup and the pending changes, and a later putBack, once the folder
// is gone, must restore the sound and delete the backup.
void TestRecordingSession::backupsThatCannotBePutBackAreKept()
{
    QTemporaryDir dir;
    const QString slotFile = dir.filePath(QStringLiteral("Hey Cutie.wav"));
    {
        QFile f(slotFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("cutie");
    }
    HeldPaths held;
    RecordingSession session(dir.path(), held);
    session.setOriginal(slotFile);
    QCOMPARE(session.prepareOwnFile(slotFile), RecordingSession::Result::Ready);
    {
        // The recording is committed straight over the slot's file here, not through recPath.
        QSaveFile recording(slotFile);
        QVERIFY(recording.open(QIODevice::WriteOnly));
        recording.write("REC");
        QVERIFY(recording.commit());
    }
    session.written();
    // Something now stands in the file's place: the sound cannot go back.
    QVERIFY(QFile::remove(slotFile));
    // mkpath of a child makes slotFile a folder that is not empty, so it cannot simply be
    // replaced.
    QVERIFY(QDir().mkpath(slotFile + QStringLiteral("/in the way")));
    QVERIFY(!session.putBack());
    QVERIFY(session.hasChanges());
    QVERIFY(QDir(slotFile).removeRecursively());
    // The first backup must survive the failed putBack.
    QVERIFY(QFile::exists(session.backupPath(1)));
    QVERIFY(session.putBack());
    QFile back(slotFile);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), QByteArray("cutie"));
    QVERIFY(!QFile::exists(session.backupPath(1)));
}

void TestRecordingSession::backupsTakeNoCopyWhereTheyNeedNone_data()
{
    QTest::addColumn<QString>("slotFolder"); // empty: the program directory
    QTest::newRow("in the program directory: linked or cloned") << QString();
    // Another file system: a copy, holes kept as holes.
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        QTest::newRow("on another file system: copied") << QStringLiteral("/dev/shm");
}

// A 2 GB file that is mostly a hole, as the slot's own file: its backup costs
// neither the time nor the room of a copy of 2 GB, and the file itself is
// never rewritten.
void TestRecordingSession::backupsTakeNoCopyWhereTheyNeedNone()
{
    // An empty slotFolder puts the slot's file in the program directory itself; otherwise it goes
    // in a fresh directory under slotFolder.
    QFETCH(QString, slotFolder);
    QTemporaryDir programDir;
    QTemporaryDir otherDir(slotFolder + QStringLiteral("/parlavo-XXXXXX"));
    const QString folder = slotFolder.isEmpty() ? programDir.path() : otherDir.path();
    const QString slotFile = folder + QStringLiteral("/Big.wav");
    // 2 << 30 is 2147483648 bytes.
    constexpr qint64 size = qint64(2) << 30;
    {
        QFile f(slotFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Writing "RIFF", growing the file to size and writing "tail" in its last 4 bytes leaves
        // data only at the two ends, with a hole between.
        f.write("RIFF");
        QVERIFY(f.resize(size));
        QVERIFY(f.seek(size - 4));
        f.write("tail");
    }
    // The inode and modification time taken here show later whether prepare replaced or rewrote
    // the file.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(slotFile).constData(), &before), 0);

    HeldPaths held;
    RecordingSession session(programDir.path(), held);
    session.setOriginal(slotFile);
    QCOMPARE(session.prepareOwnFile(slotFile), RecordingSession::Result::Ready);

    const QString backup = session.backupPath(1);
    struct stat copy {};
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(backup).constData(), &copy), 0);
    QCOMPARE(::stat(QFile::encodeName(slotFile).constData(), &after), 0);
    QCOMPARE(qint64(copy.st_size), size);
    // The check passes when the backup is a hard link to the same inode, or when it holds fewer
    // than 2^24 bytes on disk (st_blocks counts 512-byte units), that is under 16 MiB for a 2 GiB
    // file.
    QVERIFY2(copy.st_ino == before.st_ino || qint64(copy.st_blocks) * 512 < (qint64(1) << 24),
             "the backup is a full copy");
    // The same inode and the same modification time, down to the nanosecond, show that
    // prepareOwnFile left the slot's file untouched.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QFile b(backup);
    QVERIFY(b.open(QIODevice::ReadOnly));
    // Reading both ends checks that the backup holds the same data, not only the same size.
    QCOMPARE(b.read(4), QByteArray("RIFF"));
    QVERIFY(b.seek(size - 4));
    QCOMPARE(b.read(4), QByteArray("tail"));
    b.close();

    // putBack must delete the backup and leave the slot's file at its full size.
    QVERIFY(session.putBack());
    QVERIFY(!QFile::exists(backup));
    QCOMPARE(QFileInfo(slotFile).size(), size);
}

// QTEST_GUILESS_MAIN runs every private slot without a GUI application; the moc include supplies
// the meta-object code for the Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TestRecordingSession)
#include "TestRecordingSession.moc"
