// SPDX-License-Identifier: GPL-3.0-or-later
#include "Phrase.h"

#include <QtTest>

class TestPhrase : public QObject {
    Q_OBJECT
private slots:
    void nameIsTheLastElementBeforeItsLastStop_data();
    void nameIsTheLastElementBeforeItsLastStop();
    void folderKeepsItsClosingSeparator_data();
    void folderKeepsItsClosingSeparator();
};

// Each row pairs a path with the name expected from it. The rows show that the last '.' is
// searched in the whole path, not only after the last '/': "/my.dir/noext" gives "my", the text
// between the '/' before that stop and the stop. A path with no '/' comes back whole, extension
// included. A stop right after the last '/' gives an empty name.
void TestPhrase::nameIsTheLastElementBeforeItsLastStop_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("a plain file") << "/sounds/Polly wants a cracker.wav"
                                  << "Polly wants a cracker";
    QTest::newRow("only the last stop counts") << "/sounds/hi.there.wav"
                                               << "hi.there";
    QTest::newRow("no stop: completed through the program directory") << "/sounds/noext"
                                                                      << "noext";
    QTest::newRow("last stop in the folder part") << "/my.dir/noext"
                                                  << "my";
    QTest::newRow("empty gives empty") << ""
                                       << "";
    QTest::newRow("a file in the root") << "/hi.wav"
                                        << "hi";
    QTest::newRow("a bare name gives itself") << "noext"
                                              << "noext";
    QTest::newRow("a bare file name keeps its extension") << "Polly.wav"
                                                          << "Polly.wav";
    QTest::newRow("a hidden file has an empty name") << "/sounds/.wav"
                                                     << "";
    QTest::newRow("characters beyond Latin-1") << "/звуки/Привет.wav"
                                               << "Привет";
}

void TestPhrase::nameIsTheLastElementBeforeItsLastStop()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    // The second argument is a program directory. The row whose name says the name is completed
    // through it is the only one that hints the directory plays a part; in every other row, the
    // name comes from the path alone.
    QCOMPARE(Phrase::fromPath(path, QStringLiteral("/home/u/.local/share/avilo")), name);
}

// The folder is expected to run up to and including the last '/'. So the root file "/hi.wav" gives
// "/". A path without any '/', like an empty path, is expected to give no value at all rather than
// an empty folder.
void TestPhrase::folderKeepsItsClosingSeparator_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("hasFolder");
    QTest::addColumn<QString>("folder");
    QTest::newRow("a file in a folder") << "/sounds/Polly.wav" << true << "/sounds/";
    QTest::newRow("a file in the root") << "/hi.wav" << true << "/";
    QTest::newRow("no separator: no folder") << "Polly.wav" << false << "";
    QTest::newRow("nothing chosen") << "" << false << "";
}

void TestPhrase::folderKeepsItsClosingSeparator()
{
    QFETCH(QString, path);
    QFETCH(bool, hasFolder);
    QFETCH(QString, folder);
    // The result answers has_value() and operator*, so an absent folder can be told apart from an
    // empty string.
    const auto found = Phrase::folderOf(path);
    QCOMPARE(found.has_value(), hasFolder);
    // The value is read only when a folder is expected, because dereferencing an empty result is
    // not allowed.
    if (hasFolder)
        QCOMPARE(*found, folder);
}

QTEST_GUILESS_MAIN(TestPhrase)
#include "TestPhrase.moc"
