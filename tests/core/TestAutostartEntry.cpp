// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutostartEntry.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestAutostartEntry : public QObject {
    Q_OBJECT
private slots:
    void entryComesAndGoes_data();
    void entryComesAndGoes();
    void aFolderThatCannotBeWrittenFails();
};

void TestAutostartEntry::entryComesAndGoes_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("execLine");
    QTest::newRow("installed") << u"/usr/bin/parlavo"_s << u"Exec=\"/usr/bin/parlavo\""_s;
    // Each row gives the exact Exec line expected, with the path always inside double quotes.
    QTest::newRow("blanks") << u"/home/me/My Programs/parlavo"_s
                            << u"Exec=\"/home/me/My Programs/parlavo\""_s;
    // Nothing in the path may become a field code, a variable, a command or
    // the end of the quoted argument.
    QTest::newRow("characters a shell or the entry would read")
        << u"/opt/a\"b`c$d%e\\f/parlavo"_s
        << u"Exec=\"/opt/a\\\\\"b\\\\`c\\\\$d%%e\\\\\\\\f/parlavo\""_s;
}

void TestAutostartEntry::entryComesAndGoes()
{
    QFETCH(QString, executable);
    QFETCH(QString, execLine);
    QTemporaryDir dir;
    // The autostart folder does not exist yet, so turning the entry on must create it.
    const QString folder = dir.filePath(u"config/autostart"_s);
    AutostartEntry entry(folder, u"org.example.parlavo"_s, executable);
    QVERIFY(!entry.isOn());
    QVERIFY(entry.setOn(true));
    QVERIFY(entry.isOn());
    // The entry's file is named after the id given, with ".desktop" added, inside the folder.
    QCOMPARE(entry.path(), folder + u"/org.example.parlavo.desktop"_s);
    QFile file(entry.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Each line is compared whole, so the Exec line must match exactly.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    QVERIFY2(lines.contains(execLine), qPrintable(lines.join(u'|')));

    const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
    // Without the validator the test fails rather than being skipped.
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate is not installed");
    QProcess validate;
    validate.start(validator, {entry.path()});
    QVERIFY(validate.waitForFinished());
    QCOMPARE(validate.exitCode(), 0);
    // Besides a zero exit code, no output is allowed, so warnings fail the test too.
    QCOMPARE(validate.readAllStandardOutput(), QByteArray());

    QVERIFY(entry.setOn(false));
    QVERIFY(!entry.isOn());
    // Turning off an entry that is already off still succeeds.
    QVERIFY(entry.setOn(false));
}

void TestAutostartEntry::aFolderThatCannotBeWrittenFails()
{
    // A file where the folder should be: no entry, and the file untouched.
    QTemporaryDir dir;
    const QString blocker = dir.filePath(u"autostart"_s);
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("mine");
    file.close();
    // The folder given is the path of the blocking file.
    AutostartEntry entry(blocker, u"org.example.parlavo"_s, u"/usr/bin/parlavo"_s);
    QVERIFY(!entry.setOn(true));
    QVERIFY(!entry.isOn());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The failed attempt must leave the blocking file's bytes unchanged.
    QCOMPARE(file.readAll(), QByteArray("mine"));
}

QTEST_GUILESS_MAIN(TestAutostartEntry)
#include "TestAutostartEntry.moc"
