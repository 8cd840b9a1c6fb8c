// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingKeys.h"
#include "SettingsBatch.h"
#include "SettingsStore.h"

#include <QTemporaryDir>
#include <QtTest>

using OptionalInt = std::optional<int>;
// Registers std::optional<int> so it can serve as a test data column.
Q_DECLARE_METATYPE(OptionalInt)

// Each typed key reads the text users and older copies left in the file the
// one way its readers always did, and writes the text they always wrote.
class TestSettingKeys : public QObject {
    Q_OBJECT
private slots:
    // Each test function and data row gets a fresh, empty settings file.
    void init();
    void switchesReadAsNumbers_data();
    void switchesReadAsNumbers();
    void switchesWriteTheirText();
    void microphoneReminderIsOffOnlyForNo_data();
    void microphoneReminderIsOffOnlyForNo();
    void programmeNumbersReadLeniently_data();
    void programmeNumbersReadLeniently();
    void programmePauseIsAWholeNumberWithinTheBar_data();
    void clipRoomFallsBackToTheDefaultOnNonsense_data();
    void clipRoomFallsBackToTheDefaultOnNonsense();
    void programmePauseIsAWholeNumberWithinTheBar();

private:
    // The text as stored; a null text leaves the key out of the file.
    void store(const SettingKey& key, const QString& text)
    {
        // A null text skips the write, which tests the missing-key default.
        if (!text.isNull())
            QVERIFY(m_settings->write(key, text));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
};

void TestSettingKeys::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("avilo.ini")));
}

// run is on for 5 in any numeric spelling the rows use: blanks, a leading zero, 5.0. 1 is off.
// program and tips are on for 1, blanks allowed. Text is off, and every missing switch reads off.
void TestSettingKeys::switchesReadAsNumbers_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("on");
    QTest::newRow("seeded: 5") << "run"
                               << "5" << true;
    QTest::newRow("seeded: blanks and a zero") << "run"
                                               << " 05 " << true;
    QTest::newRow("seeded: 5.0") << "run"
                                 << "5.0" << true;
    QTest::newRow("seeded: 1 is not") << "run"
                                      << "1" << false;
    QTest::newRow("seeded: missing") << "run" << QString() << false;
    QTest::newRow("programme first: 1") << "program"
                                        << "1" << true;
    QTest::newRow("programme first: blanks") << "program"
                                             << " 1 " << true;
    QTest::newRow("programme first: text") << "program"
                                           << "yes" << false;
    QTest::newRow("programme first: missing") << "program" << QString() << false;
    QTest::newRow("tips off: 1") << "tips"
                                 << "1" << true;
    QTest::newRow("tips off: 0") << "tips"
                                 << "0" << false;
    QTest::newRow("tips off: missing") << "tips" << QString() << false;
    QTest::newRow("noise reduction: 1") << "noisereduction"
                                        << "1" << true;
    QTest::newRow("noise reduction: 0") << "noisereduction"
                                        << "0" << false;
    QTest::newRow("noise reduction: text") << "noisereduction"
                                           << "on" << false;
    QTest::newRow("noise reduction: missing, off") << "noisereduction" << QString() << false;
}

void TestSettingKeys::switchesReadAsNumbers()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(bool, on);
    // Any key not named here falls through to tipsOff, which is how the tips rows reach it.
    const TypedSettingKey<bool> setting = key == "run"       ? SettingKeys::run()
                                          : key == "program" ? SettingKeys::startInProgramme()
                                          : key == "noisereduction"
                                              ? SettingKeys::recorderNoiseReduction()
                                              : SettingKeys::tipsOff();
    store(setting, text);
    QCOMPARE(m_settings->value(setting), on);
}

void TestSettingKeys::switchesWriteTheirText()
{
    // Stores the value through the typed key, then reads back the raw text it wrote.
    const auto written = [this](const TypedSettingKey<bool>& key, bool value) {
        m_settings->setValue(key, value);
        return m_settings->read(key);
    };
    QCOMPARE(written(SettingKeys::run(), true), QStringLiteral("5"));
    QCOMPARE(written(SettingKeys::startInProgramme(), true), QStringLiteral("1"));
    QCOMPARE(written(SettingKeys::startInProgramme(), false), QStringLiteral("0"));
    QCOMPARE(written(SettingKeys::tipsOff(), true), QStringLiteral("1"));
    QCOMPARE(written(SettingKeys::tipsOff(), false), QStringLiteral("0"));
    QCOMPARE(written(SettingKeys::microphoneReminder(), true), QStringLiteral("yes"));
    QCOMPARE(written(SettingKeys::microphoneReminder(), false), QStringLiteral("no"));
    QCOMPARE(written(SettingKeys::recorderNoiseReduction(), true), QStringLiteral("1"));
    // The noise-reduction switch is kept under the recorder section.
    QCOMPARE(m_settings->read(QStringLiteral("recorder"), QStringLiteral("noisereduction")),
             QStringLiteral("1"));
    SettingsBatch batch;
    // set returns the batch, so calls chain. apply writes the numbers as decimal text.
    batch.set(SettingKeys::playMinutes(), 45).set(SettingKeys::programmePause(), 750);
    QVERIFY(m_settings->apply(batch));
    QCOMPARE(m_settings->read(SettingKeys::playMinutes()), QStringLiteral("45"));
    QCOMPARE(m_settings->read(SettingKeys::programmePause()), QStringLiteral("750"));
}

// Only the exact text "no" turns the reminder off. Other case, blanks or a missing key all leave
// it on.
void TestSettingKeys::microphoneReminderIsOffOnlyForNo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("remind");
    QTest::newRow("no") << "no" << false;
    QTest::newRow("yes") << "yes" << true;
    QTest::newRow("No: the case counts") << "No" << true;
    QTest::newRow("blanks count") << " no" << true;
    QTest::newRow("missing") << QString() << true;
}

void TestSettingKeys::microphoneReminderIsOffOnlyForNo()
{
    QFETCH(QString, text);
    QFETCH(bool, remind);
    store(SettingKeys::microphoneReminder(), text);
    QCOMPARE(m_settings->value(SettingKeys::microphoneReminder()), remind);
}

// Leading digits are taken and the rest ignored, so "12abc" gives 12 and "abc" gives 0. A negative
// value is kept, a huge one is held at 1000000, and a missing key gives 120, 30 or 3.
void TestSettingKeys::programmeNumbersReadLeniently_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("play: digits") << "play_amt"
                                  << "45" << 45;
    QTest::newRow("play: trailing text") << "play_amt"
                                         << "12abc" << 12;
    QTest::newRow("play: missing") << "play_amt" << QString() << 120;
    QTest::newRow("silence: no number") << "silence_amt"
                                        << "abc" << 0;
    QTest::newRow("silence: missing") << "silence_amt" << QString() << 30;
    QTest::newRow("cycles: negative") << "cycle_val"
                                      << "-3" << -3;
    QTest::newRow("cycles: huge") << "cycle_val"
                                  << "99999999999999999999" << 1000000;
    QTest::newRow("cycles: missing") << "cycle_val" << QString() << 3;
}

void TestSettingKeys::programmeNumbersReadLeniently()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, number);
    const TypedSettingKey<int> setting = key == "play_amt"      ? SettingKeys::playMinutes()
                                         : key == "silence_amt" ? SettingKeys::silenceMinutes()
                                                                : SettingKeys::cycleCount();
    // The key's name is the exact text used in the file.
    QCOMPARE(setting.key, key);
    store(setting, text);
    QCOMPARE(m_settings->value(setting), number);
}

// Values between 10 and 100000 are held within that range, so 5 becomes 10. Zero, negative,
// non-numeric or missing text gives the default 1024.
void TestSettingKeys::clipRoomFallsBackToTheDefaultOnNonsense_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("megabytes");
    QTest::newRow("digits") << "200" << 200;
    QTest::newRow("below the least") << "5" << 10;
    QTest::newRow("beyond the most") << "99999999999" << 100000;
    QTest::newRow("text") << "lots" << 1024;
    QTest::newRow("zero") << "0" << 1024;
    QTest::newRow("negative") << "-3" << 1024;
    QTest::newRow("missing") << QString() << 1024;
}

void TestSettingKeys::clipRoomFallsBackToTheDefaultOnNonsense()
{
    QFETCH(QString, text);
    QFETCH(int, megabytes);
    if (!text.isNull())
        m_settings->write(SettingKeys::listenClipsMegabytes(), text);
    QCOMPARE(m_settings->value(SettingKeys::listenClipsMegabytes()), megabytes);
}

// Only a whole number counts, blanks around it allowed, held between 0 and 10000. Trailing text, a
// fraction or an empty text gives no value, while a missing key gives 1000.
void TestSettingKeys::programmePauseIsAWholeNumberWithinTheBar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalInt>("pause");
    QTest::newRow("digits") << "2500" << OptionalInt(2500);
    QTest::newRow("blanks around") << " 250 " << OptionalInt(250);
    QTest::newRow("above the bar") << "20000" << OptionalInt(10000);
    QTest::newRow("below the bar") << "-5" << OptionalInt(0);
    QTest::newRow("trailing text: none") << "12abc" << OptionalInt();
    QTest::newRow("a fraction: none") << "1.5" << OptionalInt();
    // An empty text is not null, so it is stored and read back as no value rather than the
    // default.
    QTest::newRow("empty: none") << "" << OptionalInt();
    QTest::newRow("missing: the default") << QString() << OptionalInt(1000);
}

void TestSettingKeys::programmePauseIsAWholeNumberWithinTheBar()
{
    QFETCH(QString, text);
    QFETCH(OptionalInt, pause);
    store(SettingKeys::programmePause(), text);
    QCOMPARE(m_settings->value(SettingKeys::programmePause()), pause);
}

QTEST_GUILESS_MAIN(TestSettingKeys)
#include "TestSettingKeys.moc"
