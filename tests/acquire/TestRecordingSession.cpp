// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeldPaths.h"
#include "RecordingSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Files = QMap<QString, QString>; // file name -> content; "-" missing

// The files behind one opening of the recorder, over a real program
// directory. Slot 3 holds "Hey Cutie.wav", slot 1 "Hello.wav". A step is one
// of: own[:file] (Record over the slot's file), new:name (Record into a new
// name), hold:file / release:file (a player holds it), slotfile:file=content
// (another slot's file), save (the recording written to its file, then
// saved), fail (a save that failed), no (closed without saving).
class TestRecordingSession : public QObject {
    Q_OBJECT
private slots:
    void nothingIsLostUnlessSavedOver_data();
    void nothingIsLostUnlessSavedOver();
    void backupsThatCannotBePutBackAreKept();

private:
    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    void write(const QString& name, const QByteArray& content);
    QString content(const QString& name) const;
    QTemporaryDir m_dir;
};

void TestRecordingSession::write(const QString& name, const QByteArray& content)
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QString TestRecordingSession::content(const QString& name) const
{
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("-");
    return QString::fromUtf8(file.readAll());
}

void TestRecordingSession::nothingIsLostUnlessSavedOver_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<Files>("after");

    const QString cutie = QStringLiteral("Hey Cutie.wav");
    QTest::newRow("own file, saved: the recording in it, temp1 the old sound")
        << QStringList{"own", "save"} << QStringList{"ready"}
        << Files{{cutie, "REC"}, {"temp1.wav", "cutie"}, {"Hello.wav", "hello"}};
    QTest::newRow("own file, No: put back, backup deleted")
        << QStringList{"own", "no"} << QStringList{"ready"}
        << Files{{cutie, "cutie"}, {"temp1.wav", "-"}};
    QTest::newRow("own file twice, No: put back from temp1, both backups deleted")
        << QStringList{"own", "own", "no"} << QStringList{"ready", "ready"}
        << Files{{cutie, "cutie"}, {"temp1.wav", "-"}, {"temp2.wav", "-"}};
    QTest::newRow("own file twice, saved: temp2 is empty, temp1 the old sound")
        << QStringList{"own", "own", "save"} << QStringList{"ready", "ready"}
        << Files{{cutie, "REC"}, {"temp1.wav", "cutie"}, {"temp2.wav", ""}};
    QTest::newRow("own file held by the preview: nothing touched")
        << QStringList{"hold:Hey Cutie.wav", "own"} << QStringList{"in use"}
        << Files{{cutie, "cutie"}, {"temp1.wav", "-"}};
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
    QTest::newRow("own file then new name, saved: the slot's old file back on disk")
        << QStringList{"own", "new:Polly", "save"} << QStringList{"ready", "ready"}
        << Files{{cutie, "cutie"}, {"Polly.wav", "REC"}, {"temp1.wav", "cutie"}};
    QTest::newRow("own file then another slot's name, No: both put back")
        << QStringList{"own", "new:Hello", "no"} << QStringList{"ready", "ready"}
        << Files{{cutie, "cutie"}, {"Hello.wav", "hello"}, {"temp1.wav", "-"}, {"temp2.wav", "-"}};
    QTest::newRow("own file, failing save: the old sound back")
        << QStringList{"own", "fail"} << QStringList{"ready"}
        << Files{{cutie, "cutie"}, {"temp1.wav", "-"}};
    QTest::newRow("another slot's name, failing save: its sound back")
        << QStringList{"new:Hello", "fail"} << QStringList{"ready"}
        << Files{{"Hello.wav", "hello"}, {"temp1.wav", "-"}};
    QTest::newRow("a backup never replaces a slot's file")
        << QStringList{"slotfile:temp1.wav=seven", "own", "save"} << QStringList{"ready"}
        << Files{{"temp1.wav", "seven"}, {"temp2.wav", "cutie"}, {cutie, "REC"}};
    QTest::newRow("an old backup nobody uses is replaced")
        << QStringList{"old:temp1.wav=older", "own", "save"} << QStringList{"ready"}
        << Files{{"temp1.wav", "cutie"}, {"temp2.wav", "-"}};
}

void TestRecordingSession::nothingIsLostUnlessSavedOver()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, results);
    QFETCH(Files, after);

    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    write(QStringLiteral("Hey Cutie.wav"), "cutie");
    write(QStringLiteral("Hello.wav"), "hello");
    const QFile::Permissions cutiePermissions =
        QFile::permissions(path(QStringLiteral("Hey Cutie.wav")));
    HeldPaths held;
    RecordingSession session(m_dir.path(), held);
    session.setOriginal(path(QStringLiteral("Hey Cutie.wav")));
    QStringList protectedPaths{path(QStringLiteral("Hey Cutie.wav")),
                               path(QStringLiteral("Hello.wav"))};
    session.setProtectedPaths(protectedPaths);

    QStringList got;
    const auto log = [&](RecordingSession::Result r) {
        got.append(r == RecordingSession::Result::Ready   ? QStringLiteral("ready")
                   : r == RecordingSession::Result::InUse ? QStringLiteral("in use")
                                                          : QStringLiteral("failed"));
    };
    for (const QString& step : steps) {
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (step == QLatin1String("own")) {
            log(session.prepareOwnFile(path(QStringLiteral("Hey Cutie.wav"))));
        } else if (step.startsWith(QLatin1String("own:"))) {
            log(session.prepareOwnFile(path(arg)));
        } else if (step.startsWith(QLatin1String("new:"))) {
            log(session.prepareNewName(arg));
        } else if (step.startsWith(QLatin1String("hold:"))) {
            held.hold(path(arg));
        } else if (step.startsWith(QLatin1String("release:"))) {
            held.release(path(arg));
        } else if (step.startsWith(QLatin1String("slotfile:")) ||
                   step.startsWith(QLatin1String("old:"))) {
            write(arg.section(QLatin1Char('='), 0, 0), arg.section(QLatin1Char('='), 1).toUtf8());
            if (step.startsWith(QLatin1String("slotfile:"))) {
                protectedPaths.append(path(arg.section(QLatin1Char('='), 0, 0)));
                session.setProtectedPaths(protectedPaths);
            }
        } else if (step == QLatin1String("save")) {
            QFile recording(session.recPath());
            QVERIFY(recording.open(QIODevice::WriteOnly));
            recording.write("REC");
            recording.close();
            QVERIFY(session.saved());
        } else if (step == QLatin1String("no") || step == QLatin1String("fail")) {
            QVERIFY(session.putBack());
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
    }
    QCOMPARE(got, results);
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        QVERIFY2(content(it.key()) == it.value(),
                 qPrintable(it.key() + ": " + content(it.key()) + ", expected " + it.value()));
    QVERIFY(!session.hasChanges());
    // A file put back is the file it was, down to its permissions.
    if (content(QStringLiteral("Hey Cutie.wav")) == QLatin1String("cutie"))
        QCOMPARE(QFile::permissions(path(QStringLiteral("Hey Cutie.wav"))), cutiePermissions);
    // No half-written copies are left behind.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".copy-*")}, QDir::Files | QDir::Hidden),
             QStringList());
}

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
    QVERIFY(!QFile::exists(slotFile));
    // Something now stands in the file's place: the sound cannot go back.
    QVERIFY(QDir().mkpath(slotFile + QStringLiteral("/in the way")));
    QVERIFY(!session.putBack());
    QVERIFY(session.hasChanges());
    QVERIFY(QDir(slotFile).removeRecursively());
    QVERIFY(QFile::exists(session.backupPath(1)));
    QVERIFY(session.putBack());
    QFile back(slotFile);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), QByteArray("cutie"));
    QVERIFY(!QFile::exists(session.backupPath(1)));
}

QTEST_GUILESS_MAIN(TestRecordingSession)
#include "TestRecordingSession.moc"
