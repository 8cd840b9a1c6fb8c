// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeldPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestHeldPaths : public QObject {
    Q_OBJECT
private slots:
    void heldUntilEveryHolderReleases();
    void spellingsOfOnePathAreOneFile();
};

void TestHeldPaths::heldUntilEveryHolderReleases()
{
    HeldPaths held;
    held.hold(QStringLiteral("/tmp/a.wav"));
    held.hold(QStringLiteral("/tmp/a.wav"));
    // Holds are counted per path, so the same path held twice has two holders.
    QCOMPARE(held.holders(QStringLiteral("/tmp/a.wav")), 2);
    held.release(QStringLiteral("/tmp/a.wav"));
    QVERIFY(held.isHeld(QStringLiteral("/tmp/a.wav")));
    held.release(QStringLiteral("/tmp/a.wav"));
    QVERIFY(!held.isHeld(QStringLiteral("/tmp/a.wav")));
    held.release(QStringLiteral("/tmp/a.wav")); // more releases than holds change nothing
    QCOMPARE(held.holders(QStringLiteral("/tmp/a.wav")), 0);
}

void TestHeldPaths::spellingsOfOnePathAreOneFile()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Hey Cutie.wav");
    // The file has to exist for a link to it to be made.
    QFile(path).open(QIODevice::WriteOnly);
    // On Unix, QFile::link makes a symbolic link.
    QVERIFY(QFile::link(path, dir.path() + QStringLiteral("/link.wav")));
    HeldPaths held;
    held.hold(path);
    // A spelling with "." and ".." segments and a link to the file both count as the held file.
    QVERIFY(held.isHeld(dir.path() + QStringLiteral("/./sub/../Hey Cutie.wav")));
    QVERIFY(held.isHeld(dir.path() + QStringLiteral("/link.wav")));
}

QTEST_GUILESS_MAIN(TestHeldPaths)
#include "TestHeldPaths.moc"
