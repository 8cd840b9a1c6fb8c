// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsBatch.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Each test and each data row runs against its own new temporary folder, with the store's file two
// folders below it, so no test sees another's file and the first write must create those folders.
class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void valuesRoundTripUnchanged_data();
    void valuesRoundTripUnchanged();
    void anyTextRoundTripsExactly();
    void oddValuesNextToBadBytesStayApart();
    void missingKeysReadAsTheDefault();
    void writesAreOnDiskWholeAtOnce();
    void aBatchChangesTheFileOnceOrNotAtAll();
    void unchangedValuesLeaveTheFileAlone();
    void deleteSectionRemovesOnlyThatSection();
    void changesFromOutsideAreSeenAtOnce();
    void changesAreAnnounced();
    void badLinesCostOnlyThemselves_data();
    void badLinesCostOnlyThemselves();
    void fileWithBadLinesIsKeptBeforeItIsReplaced();
    void fileThatCannotBeReadIsNeverReplaced_data();
    void fileThatCannotBeReadIsNeverReplaced();
    void defaultPathFollowsXdgConfigHome();

private:
    // A missing or unreadable file gives an empty array, so a comparison against expected bytes
    // fails instead of stopping the test.
    QByteArray fileBytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Writes bytes straight to the store's path, past the store, to play a file the user or
    // another program left; it creates the parent folders because init only names them, and
    // truncates any earlier content.
    void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Only plain files in the store's folder, sorted by name, so a leftover temporary file or a
    // kept copy shows up as an extra entry and the expected list has a fixed order.
    QStringList filesBeside() const
    {
        return QDir(QFileInfo(m_path).absolutePath()).entryList(QDir::Files, QDir::Name);
    }

    // Replaced in init; the previous QTemporaryDir removes its folder and all in it when
    // destroyed, so the last test's files are gone.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

namespace {
// A settings file as a user of the program has it.
const QByteArray userFile = "[startup]\n"
                            "run=5\n"
                            "\n"
                            "[words]\n"
                            "word1=Good morning\n"
                            "word2=Polly\n"
                            "word8=\"Go ahead Punk, Make my Day\"\n"
                            "\n"
                            "[files]\n"
                            "word1=/home/me/morning.wav\n";

// Covers every value in userFile, including word8, whose quotes in the file must not come back as
// part of the value, and files/word1, which shares its key with words/word1 in another section.
void checkUserValuesRead(const SettingsStore& store)
{
    // The int overload of the default; the stored text "5" comes back as a string either way.
    QCOMPARE(store.read(QStringLiteral("startup"), QStringLiteral("run"), 0), QStringLiteral("5"));
    QCOMPARE(store.read(QStringLiteral("words"), QStringLiteral("word1")),
             QStringLiteral("Good morning"));
    QCOMPARE(store.read(QStringLiteral("words"), QStringLiteral("word2")), QStringLiteral("Polly"));
    QCOMPARE(store.read(QStringLiteral("words"), QStringLiteral("word8")),
             QStringLiteral("Go ahead Punk, Make my Day"));
    QCOMPARE(store.read(QStringLiteral("files"), QStringLiteral("word1")),
             QStringLiteral("/home/me/morning.wav"));
}
} // namespace

// QtTest calls init before each test function, once for every data row.
void TestSettingsStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Neither config nor avilo exists yet under the temporary folder.
    m_path = m_dir->path() + QStringLiteral("/config/avilo/avilo.ini");
}

void TestSettingsStore::valuesRoundTripUnchanged_data()
{
    // Each value is one an INI reader could misread if written plainly: QSettings reads an
    // unquoted comma as a list separator and a leading @ as a typed value, readers trim outer
    // blanks, and ; or # can start a comment.
    QTest::addColumn<QString>("value");
    QTest::newRow("default name with comma") << QStringLiteral("Go ahead Punk, Make my Day");
    QTest::newRow("leading and trailing blanks") << QStringLiteral("  two blanks each  ");
    QTest::newRow("only blanks") << QStringLiteral("   ");
    // A null QString: reading it back must give an empty string, not the "x" default the test
    // passes, so an empty value has to be stored rather than dropped.
    QTest::newRow("empty") << QString();
    QTest::newRow("ampersand and equals") << QStringLiteral("Tom & Jerry = friends");
    QTest::newRow("comment characters") << QStringLiteral("; not # a comment");
    QTest::newRow("quotes and backslashes") << QStringLiteral("\"C:\\Birds\\it's.wav\"");
    QTest::newRow("a quote alone") << QStringLiteral("say \"hi");
    QTest::newRow("backslash at the end") << QStringLiteral("C:\\");
    QTest::newRow("non-ASCII") << QStringLiteral("Grüß Gott, Schätzchen ♪ ñandú");
    QTest::newRow("beyond 16 bits") << QStringLiteral("parrot 🦜 song");
    QTest::newRow("brackets like a section") << QStringLiteral("[words]");
    QTest::newRow("path with blanks") << QStringLiteral("/home/me/My Phrases/Hey Cutie.wav");
    QTest::newRow("number with leading zero") << QStringLiteral("05");
    QTest::newRow("at sign like a Qt type") << QStringLiteral("@Variant(abc)");
    QTest::newRow("two at signs") << QStringLiteral("@@x");
    // The literal is split after \x01 and \x7f so that the following 2 and f are not taken as
    // further hex digits of those escapes.
    QTest::newRow("control characters before digits") << QStringLiteral("line\none\ttab\x01"
                                                                        "2\x7f"
                                                                        "f");
    QTest::newRow("percent and slash") << QStringLiteral("100% a/b");
    // Twenty thousand characters on a single line.
    QTest::newRow("long") << QString(20000, QLatin1Char('x'));
}

// Written by the store and read by it (a later run), and across to QSettings
// both ways, since files that QSettings wrote are still around.
void TestSettingsStore::valuesRoundTripUnchanged()
{
    QFETCH(QString, value);
    const QString section = QStringLiteral("words");
    const QString key = QStringLiteral("word8");
    {
        // The writer is destroyed at the end of this block, before any reader opens the file, like
        // a run that has ended.
        SettingsStore writer(m_path);
        QVERIFY(writer.write(section, key, value));
    }
    SettingsStore reader(m_path);
    QCOMPARE(reader.read(section, key, QStringLiteral("x")), value);
    // QSettings must read the store's file as the same text.
    QCOMPARE(QSettings(m_path, QSettings::IniFormat).value(section + '/' + key).toString(), value);

    // From here the file is written by QSettings alone, starting from nothing.
    QVERIFY(QFile::remove(m_path));
    {
        // QSettings writes its file when destroyed, at the end of this block.
        QSettings qt(m_path, QSettings::IniFormat);
        qt.setValue(section + '/' + key, value);
        // A second section, so the store reads a QSettings file holding more than the key under
        // test.
        qt.setValue(QStringLiteral("startup/run"), QStringLiteral("5"));
    }
    SettingsStore later(m_path);
    QCOMPARE(later.read(section, key, QStringLiteral("x")), value);
    QCOMPARE(later.read(QStringLiteral("startup"), QStringLiteral("run")), QStringLiteral("5"));
    // Written back beside a new value, it reads the same to both.
    QVERIFY(later.write(QStringLiteral("startup"), QStringLiteral("program"), QStringLiteral("1")));
    QCOMPARE(SettingsStore(m_path).read(section, key, QStringLiteral("x")), value);
    QCOMPARE(QSettings(m_path, QSettings::IniFormat).value(section + '/' + key).toString(), value);
}

void TestSettingsStore::missingKeysReadAsTheDefault()
{
    SettingsStore store(m_path);
    // With no default given, a missing key reads as an empty string.
    QCOMPARE(store.read(QStringLiteral("files"), QStringLiteral("word3")), QString());
    QCOMPARE(store.read(QStringLiteral("cycle"), QStringLiteral("play_amt"), QStringLiteral("120")),
             QStringLiteral("120"));
    // An int default comes back as its decimal text.
    QCOMPARE(store.read(QStringLiteral("misc"), QStringLiteral("lop"), 1000),
             QStringLiteral("1000"));
    // After this write only play_amt exists in cycle; silence_amt, in the same section, must still
    // fall back to its default.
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
    QVERIFY(store.write(QStringLiteral("words"), QStringLiteral("word1"), QStringLiteral("Hello")));
    // Sections come in the order first written, with one blank line between them and none after
    // the last, and plain values are written without quotes.
    QCOMPARE(fileBytes(m_path), QByteArray("[startup]\nprogram=1\n\n[words]\nword1=Hello\n"));
    // The file is replaced by rename: no temporary file stays beside it.
    QCOMPARE(filesBeside(), QStringList{QStringLiteral("avilo.ini")});
}

void TestSettingsStore::aBatchChangesTheFileOnceOrNotAtAll()
{
    SettingsStore store(m_path);
    store.write(QStringLiteral("cycle"), QStringLiteral("playitem5"), QStringLiteral("old"));
    // The file's inode as it stands, to tell later whether a new file took its place.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &before), 0);

    SettingsBatch batch;
    // The removal comes first in the batch, yet the sets into cycle after it survive, so the steps
    // take effect in the order given; playitem5, written before, is gone.
    batch.removeSection(QStringLiteral("cycle"))
        .set(QStringLiteral("cycle"), QStringLiteral("play_amt"), QStringLiteral("45"))
        .set(QStringLiteral("cycle"), QStringLiteral("playitem0"), QStringLiteral("Rooster"))
        .set(QStringLiteral("misc"), QStringLiteral("lop"), QStringLiteral("250"));
    QVERIFY(store.apply(batch));
    QCOMPARE(fileBytes(m_path), QByteArray("[cycle]\nplay_amt=45\nplayitem0=Rooster\n\n"
                                           "[misc]\nlop=250\n"));
    // One replacement: a new file took the old one's place in one step.
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &after), 0);
    // A new inode means a new file was renamed over the old one, not that the old one was
    // rewritten in place.
    QVERIFY(after.st_ino != before.st_ino);
    QCOMPARE(filesBeside(), QStringList{QStringLiteral("avilo.ini")});

    // A batch that cannot be written leaves the file as it was.
    QFile::remove(m_path);
    // A directory where the file should be makes the replacement impossible.
    QVERIFY(QDir().mkpath(m_path));
    QVERIFY(!store.apply(batch));
    // The failed batch left the directory as it was.
    QVERIFY(QFileInfo(m_path).isDir());
}

void TestSettingsStore::unchangedValuesLeaveTheFileAlone()
{
    SettingsStore store(m_path);
    QVERIFY(store.write(QStringLiteral("words"), QStringLiteral("word1"), QStringLiteral("Hello")));
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &before), 0);
    // Each of these returns true although it changes nothing: the same value again, an empty batch
    // and the removal of a section that does not exist.
    QVERIFY(store.write(QStringLiteral("words"), QStringLiteral("word1"), QStringLiteral("Hello")));
    QVERIFY(store.apply(SettingsBatch()));
    QVERIFY(store.apply(SettingsBatch().removeSection(QStringLiteral("cycle"))));
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &after), 0);
    // The same inode after all three: none of them wrote a new file.
    QCOMPARE(after.st_ino, before.st_ino);
}

void TestSettingsStore::deleteSectionRemovesOnlyThatSection()
{
    SettingsStore store(m_path);
    store.write(QStringLiteral("cycle"), QStringLiteral("playitem0"), QStringLiteral("Rooster"));
    store.write(QStringLiteral("cycle"), QStringLiteral("cycle_val"), QStringLiteral("2"));
    store.write(QStringLiteral("words"), QStringLiteral("word1"), QStringLiteral("Hello"));
    QVERIFY(store.deleteSection(QStringLiteral("cycle")));
    // The default passed here, Hello, comes back because playitem0 went with its section.
    QCOMPARE(
        store.read(QStringLiteral("cycle"), QStringLiteral("playitem0"), QStringLiteral("Hello")),
        QStringLiteral("Hello"));
    QCOMPARE(store.read(QStringLiteral("cycle"), QStringLiteral("cycle_val")), QString());
    QCOMPARE(store.read(QStringLiteral("words"), QStringLiteral("word1")), QStringLiteral("Hello"));
    // Unlike a batch's removeSection of a missing section, which returns true, deleteSection
    // returns false when the section does not exist.
    QVERIFY(!store.deleteSection(QStringLiteral("cycle"))); // nothing left to delete
}

void TestSettingsStore::changesFromOutsideAreSeenAtOnce()
{
    SettingsStore store(m_path);
    // No file exists yet, so the key reads as missing.
    QCOMPARE(store.read(QStringLiteral("words"), QStringLiteral("word1")), QString());
    writeFile("[words]\nword1=Hello\n");
    QCOMPARE(store.read(QStringLiteral("words"), QStringLiteral("word1")), QStringLiteral("Hello"));
    // Replaced by another program, the same size as before.
    {
        // Howdy is as long as Hello, so the read below passes only if the store notices a change
        // that leaves the file's size as it was.
        QSettings qt(m_path, QSettings::IniFormat);
        qt.setValue(QStringLiteral("words/word1"), QStringLiteral("Howdy"));
    }
    QCOMPARE(store.read(QStringLiteral("words"), QStringLiteral("word1")), QStringLiteral("Howdy"));
    // Edited in place.
    writeFile("[words]\nword1=Good morning\n");
    QCOMPARE(store.read(QStringLiteral("words"), QStringLiteral("word1")),
             QStringLiteral("Good morning"));
    QVERIFY(QFile::remove(m_path));
    // Once the file is gone the key reads as missing again, not as the last value seen.
    QCOMPARE(store.read(QStringLiteral("words"), QStringLiteral("word1")), QString());
}

// Each change through the store is announced once the file holds it; a
// write that changes nothing, or fails, announces nothing.
void TestSettingsStore::changesAreAnnounced()
{
    SettingsStore store(m_path);
    // Each emission carries a section and a key; changes below turns them into pairs.
    QSignalSpy announced(&store, &SettingsStore::changed);
    QList<int> volumes;
    // The callback is tied to one key and reads its current value as an int each time that key
    // changes, so volumes records every value it saw.
    store.onChange(SettingKeys::phraseVolume(3), this,
                   [&] { volumes.append(store.value(SettingKeys::phraseVolume(3))); });
    using Change = std::pair<QString, QString>;
    // Takes every emission recorded since the last call and clears the spy, so each comparison
    // sees only what the step before it announced.
    const auto changes = [&] {
        QList<Change> seen;
        for (const QList<QVariant>& args : std::as_const(announced))
            seen.append({args[0].toString(), args[1].toString()});
        announced.clear();
        return seen;
    };
    const QString loudness = QStringLiteral("loudness");

    QVERIFY(store.setValue(SettingKeys::phraseVolume(3), 3));
    QCOMPARE(changes(), (QList<Change>{{loudness, QStringLiteral("volume3")}}));
    QCOMPARE(volumes, QList<int>{3});
    // Writing 3 again announces nothing, since the next comparison holds only volume4; the write
    // to volume4 does not run the volume3 callback either.
    QVERIFY(store.setValue(SettingKeys::phraseVolume(3), 3));
    QVERIFY(store.setValue(SettingKeys::phraseVolume(4), -3));
    QCOMPARE(changes(), (QList<Change>{{loudness, QStringLiteral("volume4")}}));
    QCOMPARE(volumes, QList<int>{3});

    SettingsBatch batch;
    batch.set(SettingKeys::phraseVolume(3), 6)
        .set(SettingKeys::loudnessTarget(), -23.0)
        .remove(SettingKeys::phraseVolume(4))
        .remove(loudness, QStringLiteral("volume5"));
    QVERIFY(store.apply(batch));
    // One announcement per change, in the batch's order; volume5 was never written, so its removal
    // is no change and is not announced.
    QCOMPARE(changes(), (QList<Change>{{loudness, QStringLiteral("volume3")},
                                       {loudness, QStringLiteral("target")},
                                       {loudness, QStringLiteral("volume4")}}));
    // The volume3 callback ran once for the whole batch, reading the new value 6.
    QCOMPARE(volumes, (QList<int>{3, 6}));
    // volume4 is gone from the file, and the double -23.0 is written with its decimal part.
    QCOMPARE(fileBytes(m_path), QByteArray("[loudness]\nvolume3=6\ntarget=-23.0\n"));

    QVERIFY(store.deleteSection(loudness));
    // A removed section is announced once with an empty key; the volume3 callback still runs, and
    // the missing key reads as 0.
    QCOMPARE(changes(), (QList<Change>{{loudness, QString()}}));
    QCOMPARE(volumes, (QList<int>{3, 6, 0}));

    QVERIFY(QFile::remove(m_path));
    // A directory in place of the file makes every write fail.
    QVERIFY(QDir().mkpath(m_path));
    QVERIFY(!store.setValue(SettingKeys::phraseVolume(3), 9));
    QCOMPARE(changes(), QList<Change>{});
    QCOMPARE(volumes, (QList<int>{3, 6, 0}));
}

namespace {
// Text of every kind a value can hold: the characters the file's syntax
// uses, controls, byte-order marks, text beyond 16 bits and surrogates with
// or without their partners.
QString randomValue(QRandomGenerator& random)
{
    static const char16_t pieces[] = {u'a',   u'Z',   u'0',   u'7',   u'f',   u' ',   u'\t',  u'\n',
                                      u'\r',  u'\0',  u'"',   u'\\',  u'\'',  u'@',   u',',   u';',
                                      u'=',   u'#',   u'[',   u']',   u'%',   u'/',   0x7f,   0xe9,
                                      0x266a, 0xfeff, 0xfffd, 0xd83e, 0xdd9c, 0xdb6d, 0xdc00, 0x01,
                                      0x1f,   u'x',   0xffff, 0xd800};
    QString value;
    // Lengths from 0 to 11, so empty values are drawn too.
    const int length = random.bounded(12);
    for (int i = 0; i < length; ++i)
        value += QChar(pieces[random.bounded(int(std::size(pieces)))]);
    return value;
}
} // namespace

// Whatever a value holds, the store reads back what it wrote, beside other
// values written in the same go.
void TestSettingsStore::anyTextRoundTripsExactly()
{
    // A fixed seed draws the same values on every run, so a failing round can be repeated by its
    // number.
    QRandomGenerator random(20261214);
    for (int round = 0; round < 200; ++round) {
        QStringList values;
        SettingsBatch batch;
        for (int k = 0; k < 4; ++k) {
            values << randomValue(random);
            batch.set(QStringLiteral("words"), QStringLiteral("word%1").arg(k + 1), values.last());
        }
        // The first round finds no file; later rounds remove the previous one, so each round
        // writes a fresh file.
        QVERIFY(QFile::remove(m_path) || !QFile::exists(m_path));
        // This store applies the batch and is gone at the end of the statement; a separate store
        // then reads, like a later run.
        QVERIFY(SettingsStore(m_path).apply(batch));
        SettingsStore reader(m_path);
        for (int k = 0; k < 4; ++k) {
            // "?" is not among the pieces, so it comes back only if the key was lost.
            const QString back =
                reader.read(QStringLiteral("words"), QStringLiteral("word%1").arg(k + 1), "?");
            // The message shows both strings as UTF-8 in hex, since they may hold controls and
            // invisible characters.
            QVERIFY2(back == values[k],
                     qPrintable(QStringLiteral("round %1 key %2: %3 read as %4")
                                    .arg(round)
                                    .arg(k + 1)
                                    .arg(QString::fromLatin1(values[k].toUtf8().toHex()),
                                         QString::fromLatin1(back.toUtf8().toHex()))));
        }
    }
}

// A file with a byte that is not UTF-8 and a value holding the escape of a
// lone surrogate: written back for another change, each name stays itself.
void TestSettingsStore::oddValuesNextToBadBytesStayApart()
{
    // One line has a byte that is not UTF-8 and no equals sign; word1 holds the escape text \xdb6d
    // as written; word3 begins with the UTF-8 byte-order mark.
    writeFile("[words]\nnote\xff\nword1=Hello\\xdb6d\nword2=Here Kitty Kitty\n"
              "word3=\xef\xbb\xbfMarked\n[startup]\nrun=5\n");
    // The store reads the escape in word1 as one UTF-16 code unit, leaving a lone surrogate after
    // Hello.
    const QString hello = QStringLiteral("Hello") + QChar(0xdb6d);
    // The byte-order mark at the start of word3's value is kept as part of the value.
    const QString marked = QChar(0xfeff) + QStringLiteral("Marked");
    {
        SettingsStore store(m_path);
        QCOMPARE(store.read(QStringLiteral("words"), QStringLiteral("word1")), hello);
        QCOMPARE(store.read(QStringLiteral("words"), QStringLiteral("word3")), marked);
        // Two writes that leave run as it was, but each rewrites the file, so the odd line and
        // values pass through the store's writer twice.
        QVERIFY(store.write(QStringLiteral("startup"), QStringLiteral("run"), QStringLiteral("6")));
        QVERIFY(store.write(QStringLiteral("startup"), QStringLiteral("run"), QStringLiteral("5")));
    }
    SettingsStore store(m_path);
    QCOMPARE(store.read(QStringLiteral("words"), QStringLiteral("word1")), hello);
    QCOMPARE(store.read(QStringLiteral("words"), QStringLiteral("word2")),
             QStringLiteral("Here Kitty Kitty"));
    QCOMPARE(store.read(QStringLiteral("words"), QStringLiteral("word3")), marked);
}

void TestSettingsStore::badLinesCostOnlyThemselves_data()
{
    QTest::addColumn<QByteArray>("contents");
    // Inserts the bad line, with its newline, just before the first occurrence of before; with
    // word2= it lands between word1 and word2 inside words, so word2 must still read as Polly.
    const auto withLine = [](const QByteArray& bad, const QByteArray& before) {
        QByteArray text = userFile;
        text.insert(text.indexOf(before), bad + '\n');
        return text;
    };
    QTest::newRow("section cut short, first line") << withLine("[oops", "[startup]");
    QTest::newRow("section cut short, between sections") << withLine("[oops", "[words]");
    QTest::newRow("section cut short, among the names") << withLine("[oops", "word2=");
    // The bad line ends the file with no newline after it.
    QTest::newRow("section cut short, last line") << QByteArray(userFile + "[oops");
    QTest::newRow("line without equals") << withLine("just some words", "word2=");
    QTest::newRow("key missing") << withLine("=value", "word2=");
    QTest::newRow("invalid UTF-8") << withLine("note=\xff\xfe\xfd", "word2=");
    // The length is given because a plain literal would end at the first NUL.
    QTest::newRow("NUL bytes") << withLine(QByteArray("\0\0\0", 3), "[files]");
    QTest::newRow("text after a header") << withLine("[misc] stray", "[files]");
    // Every line ends in CR LF, so no CR may stay on the values.
    QTest::newRow("Windows line ends") << QByteArray(userFile).replace("\n", "\r\n");
}

// One bad line used to make every key read as its default, and the next
// start seeded the default names over the user's own.
void TestSettingsStore::badLinesCostOnlyThemselves()
{
    QFETCH(QByteArray, contents);
    writeFile(contents);
    SettingsStore store(m_path);
    checkUserValuesRead(store);
    QCOMPARE(fileBytes(m_path), contents); // reading changes nothing
    // A second store on the same file reads the same (QSettings told only
    // the first reader of a file about its errors).
    checkUserValuesRead(SettingsStore(m_path));
}

void TestSettingsStore::fileWithBadLinesIsKeptBeforeItIsReplaced()
{
    const QByteArray bad = userFile + "[oops\n";
    writeFile(bad);
    // A fixed modification time, set below, fixes the kept copy's name, which carries that time as
    // year, month, day, hour, minute and second.
    const QDateTime changed = QDateTime(QDate(2026, 3, 1), QTime(7, 8, 9));
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // setFileTime needs the file to be open.
        QVERIFY(f.setFileTime(changed, QFileDevice::FileModificationTime));
    }
    SettingsStore store(m_path);
    // This first write finds the bad line, keeps the whole file aside under a new name, then
    // writes the new one.
    QVERIFY(store.write(QStringLiteral("startup"), QStringLiteral("program"), QStringLiteral("1")));
    const QString kept = QStringLiteral("avilo.ini.bad-20260301-070809");
    QCOMPARE(filesBeside(), (QStringList{QStringLiteral("avilo.ini"), kept}));
    // The kept copy is byte for byte the file as it was.
    QCOMPARE(fileBytes(QFileInfo(m_path).absolutePath() + '/' + kept), bad);
    checkUserValuesRead(store);
    QCOMPARE(store.read(QStringLiteral("startup"), QStringLiteral("program")), QStringLiteral("1"));
    // The bad line is not carried into the new file.
    QVERIFY(!fileBytes(m_path).contains("oops"));

    // The file is clean now: later writes keep no further copies.
    QVERIFY(store.write(QStringLiteral("startup"), QStringLiteral("program"), QStringLiteral("0")));
    QCOMPARE(filesBeside().size(), 2);

    // Another bad version of the same moment is kept beside the first.
    const QByteArray worse = userFile + "garbage\n";
    writeFile(worse);
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(changed, QFileDevice::FileModificationTime));
    }
    QVERIFY(store.write(QStringLiteral("startup"), QStringLiteral("program"), QStringLiteral("1")));
    // The same time gives the same name, which is taken, so the second copy gets -2 after it.
    QCOMPARE(fileBytes(QFileInfo(m_path).absolutePath() + '/' + kept + QStringLiteral("-2")),
             worse);
}

void TestSettingsStore::fileThatCannotBeReadIsNeverReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a directory in its place") << "directory";
    QTest::newRow("a FIFO in its place") << "fifo";
}

void TestSettingsStore::fileThatCannotBeReadIsNeverReplaced()
{
    // A path that exists but cannot be read as a file.
    QFETCH(QString, kind);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (kind == QLatin1String("directory"))
        QVERIFY(QDir().mkpath(m_path));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(m_path).constData(), 0600), 0);
    SettingsStore store(m_path);
    // A FIFO with no writer would make a plain open for reading wait; the read has to return its
    // default instead.
    QCOMPARE(store.read(QStringLiteral("startup"), QStringLiteral("run"), QStringLiteral("0")),
             QStringLiteral("0"));
    // Neither row can be written over.
    QVERIFY(!store.write(QStringLiteral("startup"), QStringLiteral("run"), QStringLiteral("5")));
    // The directory row checks the directory still stands; the FIFO row, that no directory took
    // its place.
    QCOMPARE(QFileInfo(m_path).isDir(), kind == QLatin1String("directory"));
    // An unreadable file is not kept aside as a .bad- copy.
    QVERIFY(filesBeside().filter(QStringLiteral(".bad-")).isEmpty());
}

void TestSettingsStore::defaultPathFollowsXdgConfigHome()
{
    qputenv("XDG_CONFIG_HOME", m_dir->path().toUtf8() + "/cfg");
    // defaultPath puts avilo/avilo.ini under whatever XDG_CONFIG_HOME holds.
    QCOMPARE(SettingsStore::defaultPath(), m_dir->path() + QStringLiteral("/cfg/avilo/avilo.ini"));
}

// Runs the tests with a QCoreApplication only, with no GUI.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "TestSettingsStore.moc"
