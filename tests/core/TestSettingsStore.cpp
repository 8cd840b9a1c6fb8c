// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void valuesRoundTripUnchanged_data();
    void valuesRoundTripUnchanged();
    void missingKeysReadAsTheDefault();
    void writesAreOnDiskWholeAtOnce();
    void deleteSectionRemovesOnlyThatSection();
    void corruptOrUnreadableFileReadsAsEmpty_data();
    void corruptOrUnreadableFileReadsAsEmpty();
    void defaultPathFollowsXdgConfigHome();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestSettingsStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->path() + QStringLiteral("/config/avilo/avilo.ini");
}

void TestSettingsStore::valuesRoundTripUnchanged_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("default name with comma") << QStringLiteral("Go ahead Punk, Make my Day");
    QTest::newRow("leading and trailing blanks") << QStringLiteral("  two blanks each  ");
    QTest::newRow("only blanks") << QStringLiteral("   ");
    QTest::newRow("empty") << QString();
    QTest::newRow("ampersand and equals") << QStringLiteral("Tom & Jerry = friends");
    QTest::newRow("comment characters") << QStringLiteral("; not # a comment");
    QTest::newRow("quotes and backslashes") << QStringLiteral(R"("C:\Birds\it's.wav")");
    QTest::newRow("non-ASCII") << QStringLiteral("Grüß Gott, Schätzchen ♪ ñandú");
    QTest::newRow("brackets like a section") << QStringLiteral("[words]");
    QTest::newRow("path with blanks") << QStringLiteral("/home/me/My Phrases/Hey Cutie.wav");
    QTest::newRow("number with leading zero") << QStringLiteral("05");
    QTest::newRow("at sign like a Qt type") << QStringLiteral("@Variant(abc)");
}

void TestSettingsStore::valuesRoundTripUnchanged()
{
    QFETCH(QString, value);
    SettingsStore writer(m_path);
    QVERIFY(writer.write(QStringLiteral("words"), QStringLiteral("word8"), value));
    // A second store on the same file stands for a later run of the program.
    SettingsStore reader(m_path);
    QCOMPARE(reader.read(QStringLiteral("words"), QStringLiteral("word8"), QStringLiteral("x")),
             value);
}

void TestSettingsStore::missingKeysReadAsTheDefault()
{
    SettingsStore store(m_path);
    QCOMPARE(store.read(QStringLiteral("files"), QStringLiteral("word3")), QString());
    QCOMPARE(store.read(QStringLiteral("cycle"), QStringLiteral("play_amt"), QStringLiteral("120")),
             QStringLiteral("120"));
    QCOMPARE(store.read(QStringLiteral("misc"), QStringLiteral("lop"), 1000),
             QStringLiteral("1000"));
    store.write(QStringLiteral("cycle"), QStringLiteral("play_amt"), QStringLiteral("45"));
    QCOMPARE(store.read(QStringLiteral("cycle"), QStringLiteral("play_amt"), QStringLiteral("120")),
             QStringLiteral("45"));
    QCOMPARE(
        store.read(QStringLiteral("cycle"), QStringLiteral("silence_amt"), QStringLiteral("30")),
        QStringLiteral("30"));
}

void TestSettingsStore::writesAreOnDiskWholeAtOnce()
{
    SettingsStore store(m_path);
    QVERIFY(store.write(QStringLiteral("startup"), QStringLiteral("program"), QStringLiteral("1")));
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(text.contains("[startup]") && text.contains("program=1"), text.constData());
    // The file is replaced by rename: no temporary file stays beside it.
    const QStringList left = QDir(QFileInfo(m_path).absolutePath()).entryList(QDir::Files);
    QCOMPARE(left, QStringList{QStringLiteral("avilo.ini")});
}

void TestSettingsStore::deleteSectionRemovesOnlyThatSection()
{
    SettingsStore store(m_path);
    store.write(QStringLiteral("cycle"), QStringLiteral("playitem0"), QStringLiteral("Rooster"));
    store.write(QStringLiteral("cycle"), QStringLiteral("cycle_val"), QStringLiteral("2"));
    store.write(QStringLiteral("words"), QStringLiteral("word1"), QStringLiteral("Hello"));
    QVERIFY(store.deleteSection(QStringLiteral("cycle")));
    QCOMPARE(
        store.read(QStringLiteral("cycle"), QStringLiteral("playitem0"), QStringLiteral("Hello")),
        QStringLiteral("Hello"));
    QCOMPARE(store.read(QStringLiteral("cycle"), QStringLiteral("cycle_val")), QString());
    QCOMPARE(store.read(QStringLiteral("words"), QStringLiteral("word1")), QStringLiteral("Hello"));
    QVERIFY(!store.deleteSection(QStringLiteral("cycle"))); // nothing left to delete
}

void TestSettingsStore::corruptOrUnreadableFileReadsAsEmpty_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[\x01=\x02\n\x00", 9);
    QTest::newRow("unterminated section") << QByteArray("[words\nword1=Hello\n");
    QTest::newRow("a directory in its place") << QByteArray();
}

void TestSettingsStore::corruptOrUnreadableFileReadsAsEmpty()
{
    QFETCH(QByteArray, contents);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (contents.isEmpty()) {
        QVERIFY(QDir().mkpath(m_path));
    } else {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    SettingsStore store(m_path);
    QCOMPARE(store.read(QStringLiteral("startup"), QStringLiteral("run"), QStringLiteral("0")),
             QStringLiteral("0"));
    QCOMPARE(store.read(QStringLiteral("words"), QStringLiteral("word1")).contains('\0'), false);
    // Writing must not crash whatever the file was.
    store.write(QStringLiteral("startup"), QStringLiteral("run"), QStringLiteral("5"));
}

void TestSettingsStore::defaultPathFollowsXdgConfigHome()
{
    qputenv("XDG_CONFIG_HOME", m_dir->path().toUtf8() + "/cfg");
    QCOMPARE(SettingsStore::defaultPath(), m_dir->path() + QStringLiteral("/cfg/avilo/avilo.ini"));
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "TestSettingsStore.moc"
