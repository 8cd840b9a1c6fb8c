// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeSoundAnalysis.h"
#include "LoudnessKeeper.h"
#include "PhraseLoudness.h"
#include "PhraseSlots.h"
#include "SettingKeys.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives true only when the file opens and every byte is written, so a short write also fails the
// QVERIFY around it.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}
// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// The gain that evens out phrases' loudness, and the measurements it comes from.
class TestPhraseLoudness : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before every test function and before every data row, so each row starts
    // with its own folder, an owner's settings file and a data file, and slot 3 points at
    // m_phrase.
    void init();
    void gainReachesTheTargetWithinThePeak_data();
    void gainReachesTheTargetWithinThePeak();
    void measurementBelongsToTheFileAsItWas_data();
    void measurementBelongsToTheFileAsItWas();
    void volumeIsHeldWithinItsRange_data();
    void volumeIsHeldWithinItsRange();
    void targetFallsBackOnNonsense_data();
    void targetFallsBackOnNonsense();
    void keeperMeasuresOnceAndStoresBesideTheSlot();
    void keeperDropsAMeasurementOfAFileReplacedMeanwhile();
    void aDamagedDataFileCostsOnlyAMeasurement_data();
    void aDamagedDataFileCostsOnlyAMeasurement();

private:
    // Replacing this pointer in init destroys the previous QTemporaryDir, which removes that row's
    // folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    // The program's measurements live here, apart from the owner's settings, in a data subfolder
    // opened with owner-only access.
    std::unique_ptr<SettingsStore> m_data;
    QString m_phrase;
};

void TestPhraseLoudness::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("avilo.ini")));
    m_data = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("data/data.ini")),
                                             SettingsStore::Access::OwnerOnly);
    // Slot 3 is the slot every test in this class measures, and it is bound to this file.
    m_phrase = m_dir->filePath(QStringLiteral("Polly.wav"));
    QVERIFY(writeFile(m_phrase, "RIFF pretend"));
    QVERIFY(PhraseSlots::write(*m_settings, 3, QStringLiteral("Polly"), m_phrase));
}

// The test function fixes the target at -20 LUFS. Quiet: -20 - -32 = 12 dB, and the peak -15 + 12
// = -3 stays under 0. The capped lift wants 10 dB, but a peak of -4 leaves room for only 4. Volume
// 12 on -20 would give 12, but a peak of -2 allows 2. A peak of 1.5 asks for -1.5 dB even though
// the loudness already meets the target. The near-silent row wants 50 dB, but the expected 24 dB
// shows the lift is capped.
void TestPhraseLoudness::gainReachesTheTargetWithinThePeak_data()
{
    QTest::addColumn<double>("lufs");
    QTest::addColumn<double>("peak");
    QTest::addColumn<int>("volume");
    QTest::addColumn<double>("gain");
    QTest::newRow("quiet phrase lifted to the target") << -32.0 << -15.0 << 0 << 12.0;
    QTest::newRow("loud phrase lowered to the target") << -8.0 << -0.5 << 0 << -12.0;
    QTest::newRow("lift stops at a true peak of 0 dBFS") << -30.0 << -4.0 << 0 << 4.0;
    QTest::newRow("owner's volume on top") << -26.0 << -12.0 << 3 << 9.0;
    QTest::newRow("owner's volume limited by the peak too") << -20.0 << -2.0 << 12 << 2.0;
    QTest::newRow("softer always allowed") << -20.0 << 0.5 << -12 << -12.0;
    QTest::newRow("a peak over full scale is brought down") << -20.0 << 1.5 << 0 << -1.5;
    QTest::newRow("a near-silent phrase is not lifted without end") << -70.0 << -50.0 << 0 << 24.0;
}

void TestPhraseLoudness::gainReachesTheTargetWithinThePeak()
{
    QFETCH(double, lufs);
    QFETCH(double, peak);
    QFETCH(int, volume);
    QFETCH(double, gain);
    // The third argument is the owner's volume in dB, added to the lift that reaches the target.
    // The expected value is compared in dB, not as a linear factor.
    QCOMPARE(PhraseLoudness::gainDb(Loudness{lufs, peak}, -20.0, volume), gain);
}

// Each change leaves the stored measurement in place and alters what it was taken of. Only an
// untouched file and an unchanged slot keep it valid.
void TestPhraseLoudness::measurementBelongsToTheFileAsItWas_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("valid");
    QTest::newRow("unchanged") << "" << true;
    QTest::newRow("file rewritten") << "rewrite" << false;
    QTest::newRow("slot given another file") << "other" << false;
    QTest::newRow("file gone") << "remove" << false;
    QTest::newRow("measure text garbled") << "garble" << false;
}

void TestPhraseLoudness::measurementBelongsToTheFileAsItWas()
{
    QFETCH(QString, change);
    QFETCH(bool, valid);
    // stampOf captures the file as it is now, and store keeps it with the measurement. Later reads
    // compare that stamp with the file.
    QVERIFY(PhraseLoudness::store(*m_data, 3, m_phrase, PhraseLoudness::stampOf(m_phrase),
                                  Loudness{-26.0, -8.0}));
    // With the default -20 target: -20 - -26 = 6 dB. The peak -8 + 6 = -2 needs no limit.
    // playbackGain returns the linear factor, so linearGain is applied to the expected value.
    QCOMPARE(PhraseLoudness::playbackGain(*m_settings, *m_data, 3),
             PhraseLoudness::linearGain(6.0));
    if (change == QLatin1String("rewrite")) {
        // The new bytes have a different length, so the stamp taken before no longer matches.
        QVERIFY(writeFile(m_phrase, "RIFF another longer sound"));
    } else if (change == QLatin1String("other")) {
        const QString other = m_dir->filePath(QStringLiteral("Other.wav"));
        QVERIFY(writeFile(other, "RIFF pretend"));
        // The new file has the same bytes, so this row shows that the slot's path counts too, not
        // only the contents.
        QVERIFY(PhraseSlots::write(*m_settings, 3, QStringLiteral("Other"), other));
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(m_phrase));
    } else if (change == QLatin1String("garble")) {
        // The measurement text is replaced by something that does not parse.
        QVERIFY(m_data->write(SettingKeys::loudnessMeasure(3), QStringLiteral("loud")));
    }
    QCOMPARE(PhraseLoudness::stored(*m_settings, *m_data, 3).has_value(), valid);
    // Not measured: the phrase plays as it is, whatever the owner's volume.
    QVERIFY(PhraseLoudness::setVolume(*m_settings, 3, 6));
    // Only the invalid rows are checked after the volume change.
    if (!valid)
        QCOMPARE(PhraseLoudness::playbackGain(*m_settings, *m_data, 3), 1.0);
}

// Each slot's volume is kept between -12 and 12 and starts at 0. Setting slot 3 leaves slot 4 at
// 0.
void TestPhraseLoudness::volumeIsHeldWithinItsRange_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("kept");
    QTest::newRow("within") << -9 << -9;
    QTest::newRow("above") << 15 << 12;
    QTest::newRow("below") << -40 << -12;
}

void TestPhraseLoudness::volumeIsHeldWithinItsRange()
{
    QFETCH(int, set);
    QFETCH(int, kept);
    QCOMPARE(PhraseLoudness::volume(*m_settings, 3), 0);
    QVERIFY(PhraseLoudness::setVolume(*m_settings, 3, set));
    QCOMPARE(PhraseLoudness::volume(*m_settings, 3), kept);
    QCOMPARE(PhraseLoudness::volume(*m_settings, 4), 0);
}

// The target text is parsed strictly. A missing value, a non-number, nan or trailing text all give
// the default -20. A number that parses is held between -40 and -5, so 6 becomes -5 and -60
// becomes -40.
void TestPhraseLoudness::targetFallsBackOnNonsense_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("target");
    QTest::newRow("missing") << QString() << -20.0;
    QTest::newRow("set") << "-23" << -23.0;
    QTest::newRow("not a number") << "loud" << -20.0;
    QTest::newRow("above full scale held") << "6" << -5.0;
    QTest::newRow("far below held") << "-60" << -40.0;
    QTest::newRow("not finite") << "nan" << -20.0;
    QTest::newRow("a number and more") << "-23 LUFS" << -20.0;
}

void TestPhraseLoudness::targetFallsBackOnNonsense()
{
    QFETCH(QString, text);
    QFETCH(double, target);
    // A null text leaves the key out of the file, which tests the missing-key default.
    if (!text.isNull())
        QVERIFY(m_settings->write(SettingKeys::loudnessTarget(), text));
    QCOMPARE(m_settings->value(SettingKeys::loudnessTarget()), target);
}

void TestPhraseLoudness::keeperMeasuresOnceAndStoresBesideTheSlot()
{
    FakeSoundAnalysis analysis;
    // The keeper reads the slot's file from the settings and writes results to the data store. It
    // asks the analysis object for the measurement.
    LoudnessKeeper keeper(*m_settings, *m_data, &analysis);
    QSignalSpy measured(&keeper, &LoudnessKeeper::measured);
    keeper.measureIfNeeded(3);
    // The second request comes before the event loop has run, so it must not reach the analysis
    // again.
    keeper.measureIfNeeded(3); // already on its way
    // QTRY_COMPARE runs the event loop until the signal arrives or the wait runs out.
    QTRY_COMPARE(measured.size(), 1);
    QCOMPARE(analysis.asked, QStringList{m_phrase});
    // The signal's first argument is the slot number.
    QCOMPARE(measured.first().first().toInt(), 3);
    // -26 is the loudness that FakeSoundAnalysis reported, now read back from the data store.
    QCOMPARE(PhraseLoudness::stored(*m_settings, *m_data, 3)->lufs, -26.0);
    // Stored: the next play asks nothing.
    keeper.measureIfNeeded(3);
    // Once a valid measurement is stored, measureIfNeeded asks nothing more of the analysis.
    QCOMPARE(analysis.asked.size(), 1);
    // The old sections are untouched.
    QCOMPARE(PhraseSlots::file(*m_settings, 3), m_phrase);
}

void TestPhraseLoudness::keeperDropsAMeasurementOfAFileReplacedMeanwhile()
{
    FakeSoundAnalysis analysis;
    LoudnessKeeper keeper(*m_settings, *m_data, &analysis);
    // The measurement is started for Polly.wav, then the slot is rebound before its result is
    // delivered.
    keeper.measureIfNeeded(3);
    const QString other = m_dir->filePath(QStringLiteral("Other.wav"));
    QVERIFY(writeFile(other, "RIFF pretend"));
    QVERIFY(PhraseSlots::write(*m_settings, 3, QStringLiteral("Other"), other));
    // Lets the queued result arrive. The keeper must see that the slot now names another file.
    QCoreApplication::processEvents();
    QVERIFY(!PhraseLoudness::stored(*m_settings, *m_data, 3));
    // An empty read shows that nothing was written at all, not just that something invalid was
    // stored.
    QCOMPARE(m_data->read(SettingKeys::loudnessMeasure(3)), QString());
}

void TestPhraseLoudness::aDamagedDataFileCostsOnlyAMeasurement_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("folder");
    // The length is given explicitly because the literal holds a zero byte, which would otherwise
    // end it.
    QTest::newRow("noise") << QByteArray("\x00\xff\xfe[[=\n\x01word3=\x80\n", 16) << false;
    QTest::newRow("cut off in a line") << QByteArray("[loudness]\nfile3=") << false;
    // Holds just two numbers. The test expects that not to count as a measurement.
    QTest::newRow("a value that is no measurement")
        << QByteArray("[loudness]\nword3=-26.00 -8.00\n") << false;
    // A folder where the data file should be makes the store unable to read or write it.
    QTest::newRow("a folder in its place") << QByteArray() << true;
}

// Whatever has become of the program's data, the phrase is measured again
// and the owner's settings are as they were.
void TestPhraseLoudness::aDamagedDataFileCostsOnlyAMeasurement()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, folder);
    // The owner's values are set first, so the test can show they survive whatever happens to the
    // data.
    QVERIFY(PhraseLoudness::setVolume(*m_settings, 3, 3));
    QVERIFY(m_settings->write(SettingKeys::loudnessTarget(), QStringLiteral("-23")));
    // A byte snapshot of the owner's file, compared at the end.
    const QByteArray owners = readFile(m_settings->path());
    const QString dataPath = m_data->path();
    // The old store is released before its file is damaged, and a new one opens it fresh.
    m_data.reset();
    // The data folder may not exist yet, and writeFile needs it.
    QVERIFY(QDir().mkpath(QFileInfo(dataPath).absolutePath()));
    if (folder)
        QVERIFY(QDir().mkpath(dataPath));
    else
        QVERIFY(writeFile(dataPath, contents));
    m_data = std::make_unique<SettingsStore>(dataPath, SettingsStore::Access::OwnerOnly);

    // Nothing usable is in the data, so the phrase plays unchanged.
    QCOMPARE(PhraseLoudness::playbackGain(*m_settings, *m_data, 3), 1.0);
    FakeSoundAnalysis analysis;
    LoudnessKeeper keeper(*m_settings, *m_data, &analysis);
    keeper.measureIfNeeded(3);
    QTRY_COMPARE(analysis.asked, QStringList{m_phrase});
    // The analysis has been asked. One more pass of the event loop lets the keeper store the
    // result before the gain is read.
    QCoreApplication::processEvents();
    // Kept where the file can take it: -23 - -26 + 3 dB.
    if (!folder)
        QCOMPARE(PhraseLoudness::playbackGain(*m_settings, *m_data, 3),
                 PhraseLoudness::linearGain(6.0));
    // The owner's settings file must be byte for byte as it was, so damage to the data never leads
    // to a rewrite of the settings.
    QCOMPARE(readFile(m_settings->path()), owners);
}

// Builds a main with a QCoreApplication. The keeper's tests need its event loop.
QTEST_GUILESS_MAIN(TestPhraseLoudness)
#include "TestPhraseLoudness.moc"
