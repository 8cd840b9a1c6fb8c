// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

// Each slot checks one rule of SingleInstance on a lock file in its own temporary directory: only
// one live holder at a time, and a lock file left by a dead process does not block.
class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondCopyIsRefusedWhileTheFirstRuns();
    void lockOfADeadProcessDoesNotBlock();
};

void TestSingleInstance::secondCopyIsRefusedWhileTheFirstRuns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("parlavo.lock"));
    {
        SingleInstance first(path);
        QVERIFY(first.acquire());
        SingleInstance second(path);
        QVERIFY(!second.acquire());
    }
    SingleInstance afterwards(path);
    QVERIFY(afterwards.acquire());
}

void TestSingleInstance::lockOfADeadProcessDoesNotBlock()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("parlavo.lock"));
    // What a crashed run leaves: its lock file, naming a process that is gone.
    QProcess gone;
    // `true` exits at once, so once it has finished, its process id names no running process.
    gone.start(QStringLiteral("true"));
    QVERIFY(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    QVERIFY(gone.waitForFinished());
    QFile lock(path);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // The file is laid out as SingleInstance is expected to read it: the process id, the program
    // name and this machine's host name, one per line. The lock therefore looks like one a crashed
    // run on this machine left.
    lock.write(QByteArray::number(deadPid) + "\nparlavo\n" + QSysInfo::machineHostName().toUtf8() +
               "\n");
    lock.close();
    SingleInstance next(path);
    QVERIFY(next.acquire());
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
