// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhraseSlots.h"
#include "SettingKeys.h"
#include "SettingsBatch.h"
#include "SettingsStore.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks where each phrase slot keeps its name and file in the settings, the default names and
// paths, lookup by name, and filling in missing files.
class TestPhraseSlots : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and data row, giving each its own empty settings file.
    void init();
    void defaultFilePathJoinsWithOneSeparator_data();
    void defaultFilePathJoinsWithOneSeparator();
    void defaultNames();
    void nameAndFileAreWrittenAndReadBack_data();
    void nameAndFileAreWrittenAndReadBack();
    void lookupGivesTheLowestExactMatch_data();
    void lookupGivesTheLowestExactMatch();
    void fillMissingFileOnlyFillsEmptyFiles();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
};

void TestPhraseSlots::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->path() + QStringLiteral("/avilo.ini"));
}

// The directory and the name are joined with exactly one separator, whether or not the directory
// already ends in one, and ".wav" is appended. The name is kept as it is, commas and blanks
// included. An empty name gives "/d/.wav".
void TestPhraseSlots::defaultFilePathJoinsWithOneSeparator_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/home/u/.local/share/avilo"
                           << "Hello"
                           << "/home/u/.local/share/avilo/Hello.wav";
    QTest::newRow("dir ending in separator") << "/data/avilo/"
                                             << "Rooster"
                                             << "/data/avilo/Rooster.wav";
    QTest::newRow("root") << "/"
                          << "Hey Cutie"
                          << "/Hey Cutie.wav";
    QTest::newRow("comma and blanks") << "/d"
                                      << "Go ahead Punk, Make my Day"
                                      << "/d/Go ahead Punk, Make my Day.wav";
    QTest::newRow("empty name") << "/d"
                                << ""
                                << "/d/.wav";
}

void TestPhraseSlots::defaultFilePathJoinsWithOneSeparator()
{
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(PhraseSlots::defaultFilePath(dir, name), path);
}

// Slots are numbered from 1. The list holds eight names, one per slot, in slot order.
void TestPhraseSlots::defaultNames()
{
    const QStringList expected = {
        "Hello",        "Here Kitty Kitty", "Hey Cutie", "Pretty Bird",
        "Wolf Whistle", "Charge Whistle",   "Rooster",   "Go ahead Punk, Make my Day"};
    for (int slot = 1; slot <= PhraseSlots::Count; ++slot)
        QCOMPARE(PhraseSlots::defaultName(slot), expected[slot - 1]);
}

void TestPhraseSlots::nameAndFileAreWrittenAndReadBack_data()
{
    QTest::addColumn<int>("slot");
    // The same key names the slot in both the words and the files sections.
    QTest::addColumn<QString>("key"); // as the settings file spells it
    QTest::newRow("first") << 1 << "word1";
    QTest::newRow("middle") << 3 << "word3";
    QTest::newRow("last") << 8 << "word8";
}

void TestPhraseSlots::nameAndFileAreWrittenAndReadBack()
{
    QFETCH(int, slot);
    QFETCH(QString, key);
    // A slot never written has an empty file.
    QCOMPARE(PhraseSlots::file(*m_settings, slot), QString());
    QVERIFY(
        PhraseSlots::write(*m_settings, slot, QStringLiteral("Polly"), QStringLiteral("/x/p.wav")));
    QCOMPARE(PhraseSlots::name(*m_settings, slot), QStringLiteral("Polly"));
    QCOMPARE(PhraseSlots::file(*m_settings, slot), QStringLiteral("/x/p.wav"));
    // Reading the raw sections checks the on-disk layout, not only the accessor's round trip.
    QCOMPARE(m_settings->read(QStringLiteral("words"), key), QStringLiteral("Polly"));
    QCOMPARE(m_settings->read(QStringLiteral("files"), key), QStringLiteral("/x/p.wav"));
}

// Matching is exact and case-sensitive. A duplicated name resolves to the lowest slot. A slot
// number of 0 in the rows means no match, since value_or turns an empty result into 0.
void TestPhraseSlots::lookupGivesTheLowestExactMatch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("slot"); // 0: no match
    QTest::newRow("twice stored: lower slot") << "Polly" << 2;
    QTest::newRow("unique") << "Rooster" << 7;
    QTest::newRow("case differs") << "polly" << 0;
    QTest::newRow("trailing blank differs") << "Polly " << 0;
    QTest::newRow("empty text matches an empty name") << "" << 4;
}

void TestPhraseSlots::lookupGivesTheLowestExactMatch()
{
    QFETCH(QString, text);
    QFETCH(int, slot);
    // Polly is in slots 2 and 5, and slot 4 has an empty name.
    const QStringList names = {"Hello", "Polly", "Hey", "", "Polly", "x", "Rooster", "y"};
    for (int i = 0; i < 8; ++i)
        m_settings->write(SettingKeys::slotName(i + 1), names[i]);
    const auto found = PhraseSlots::lookup(*m_settings, text);
    QCOMPARE(found.value_or(0), slot);
}

void TestPhraseSlots::fillMissingFileOnlyFillsEmptyFiles()
{
    // Slot 3 already has a file of its own, so fillMissingFiles must leave it.
    PhraseSlots::write(*m_settings, 3, QStringLiteral("Hey Cutie"),
                       QStringLiteral("/mine/own.wav"));
    QStringList shown;
    for (int slot = 1; slot <= 8; ++slot)
        shown << PhraseSlots::defaultName(slot);
    // Slot 5's shown name is emptied, so its default path becomes "/p/.wav".
    shown[4] = QString();
    SettingsBatch batch;
    PhraseSlots::fillMissingFiles(batch, *m_settings, QStringLiteral("/p"), shown);
    // Eight slots less slot 3, which already has a file, leave seven changes. The batch only
    // collects them until apply.
    QCOMPARE(batch.changes().size(), 7);
    QVERIFY(m_settings->apply(batch));
    QCOMPARE(PhraseSlots::file(*m_settings, 3), QStringLiteral("/mine/own.wav"));
    QCOMPARE(PhraseSlots::file(*m_settings, 1), QStringLiteral("/p/Hello.wav"));
    QCOMPARE(PhraseSlots::file(*m_settings, 8),
             QStringLiteral("/p/Go ahead Punk, Make my Day.wav"));
    QCOMPARE(PhraseSlots::file(*m_settings, 5), QStringLiteral("/p/.wav"));

    SettingsBatch nothing;
    // Every slot now has a file, so a second pass adds nothing.
    PhraseSlots::fillMissingFiles(nothing, *m_settings, QStringLiteral("/p"), shown);
    QVERIFY(nothing.isEmpty());
}

QTEST_GUILESS_MAIN(TestPhraseSlots)
#include "TestPhraseSlots.moc"
