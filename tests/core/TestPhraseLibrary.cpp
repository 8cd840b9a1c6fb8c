// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhraseLibrary.h"
#include "SettingKeys.h"
#include "SettingsStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The phrase library over a real settings file.
class TestPhraseLibrary : public QObject {
    Q_OBJECT
private slots:
    void init();
    void storingAnnouncesTheSlot_data();
    void storingAnnouncesTheSlot();
    void aValueWrittenToTheSettingsIsSeenAtOnce();
    void aFailedWriteAnnouncesNothing();

private:
    // Members are destroyed in reverse order: the library first, then the store it was built over,
    // then the folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<PhraseLibrary> m_library;
};

void TestPhraseLibrary::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The settings file does not exist until something is written.
    m_settings = std::make_unique<SettingsStore>(m_dir->path() + QStringLiteral("/avilo.ini"));
    m_library = std::make_unique<PhraseLibrary>(*m_settings);
}

void TestPhraseLibrary::storingAnnouncesTheSlot_data()
{
    // Only slots 1 to 8 exist, and the rows probe both edges and the numbers just past them.
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("exists");
    QTest::newRow("the first slot") << 1 << true;
    QTest::newRow("the last slot") << 8 << true;
    QTest::newRow("no slot 0") << 0 << false;
    QTest::newRow("no slot 9") << 9 << false;
    QTest::newRow("no negative slot") << -1 << false;
}

void TestPhraseLibrary::storingAnnouncesTheSlot()
{
    QFETCH(int, slot);
    QFETCH(bool, exists);
    QSignalSpy changed(m_library.get(), &PhraseLibrary::changed);
    // store() returns whether the slot exists.
    QCOMPARE(m_library->store(slot, QStringLiteral("Polly"), QStringLiteral("/music/Polly.wav")),
             exists);
    if (exists) {
        QCOMPARE(changed.size(), 1);
        // The signal's first argument is the slot number.
        QCOMPARE(changed.first().first().toInt(), slot);
        QCOMPARE(m_library->name(slot), QStringLiteral("Polly"));
        QCOMPARE(m_library->file(slot), QStringLiteral("/music/Polly.wav"));
        QCOMPARE(m_settings->read(SettingKeys::slotName(slot)), QStringLiteral("Polly"));
        QCOMPARE(m_settings->read(SettingKeys::slotFile(slot)), QStringLiteral("/music/Polly.wav"));
    } else {
        QVERIFY(changed.isEmpty());
        // A store to a missing slot writes nothing, so the settings file is never created.
        QVERIFY(!QFile::exists(m_settings->path()));
        // Whatever the settings hold under such a number is no phrase.
        m_settings->write(SettingKeys::slotName(slot), QStringLiteral("Stray"));
        // A value stored directly under that slot's key is still not read back as a name.
        QCOMPARE(m_library->name(slot), QString());
    }
}

void TestPhraseLibrary::aValueWrittenToTheSettingsIsSeenAtOnce()
{
    QVERIFY(m_library->store(3, QStringLiteral("Hey Cutie"), QStringLiteral("/p/Hey Cutie.wav")));
    QVERIFY(m_settings->write(SettingKeys::slotName(3), QStringLiteral("Polly")));
    // The library shows a value written straight to the settings at once.
    QCOMPARE(m_library->name(3), QStringLiteral("Polly"));
    QCOMPARE(m_library->file(3), QStringLiteral("/p/Hey Cutie.wav"));
    // lookup() returns an optional slot, so value_or(0) would give 0 if the name were not found.
    QCOMPARE(m_library->lookup(QStringLiteral("Polly")).value_or(0), 3);
}

void TestPhraseLibrary::aFailedWriteAnnouncesNothing()
{
    // The settings' folder cannot be made: a file stands where it would be.
    const QString blocked = m_dir->path() + QStringLiteral("/blocked");
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The folder for this settings file can never be created, so every write fails.
    SettingsStore settings(blocked + QStringLiteral("/avilo.ini"));
    PhraseLibrary library(settings);
    QSignalSpy changed(&library, &PhraseLibrary::changed);
    QVERIFY(!library.store(2, QStringLiteral("Polly"), QStringLiteral("/music/Polly.wav")));
    QVERIFY(changed.isEmpty());
    // After the failed store, the slot's name still reads as empty.
    QCOMPARE(library.name(2), QString());
}

QTEST_GUILESS_MAIN(TestPhraseLibrary)
#include "TestPhraseLibrary.moc"
