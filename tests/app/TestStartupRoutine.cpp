// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhraseSlots.h"
#include "Screen.h"
#include "SettingKeys.h"
#include "SettingsBatch.h"
#include "SettingsStore.h"
#include "StartupRoutine.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

// Counts the times a file is replaced or written in place, from the kernel's
// own notices on its folder.
class FileWrites {
public:
    // Only the bare file name is kept because a watch on a folder reports each event by a name
    // relative to that folder. The folder is made first since a watch can only be added to a
    // folder that exists. Creation, a rename onto the file and the closing of a file opened for
    // writing are each reported, so both a replace by rename and a write in place are seen.
    explicit FileWrites(const QString& path) : m_name(QFileInfo(path).fileName().toUtf8())
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // IN_NONBLOCK lets count() read until nothing is pending instead of waiting for the next
        // event.
        m_fd = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    // Closing the descriptor also drops the watch.
    ~FileWrites() { ::close(m_fd); }
    // Drains every pending event and adds one for each that names the file to a total kept since
    // construction, so repeated calls accumulate. A file created and then written in place brings
    // two events, while a rename onto it brings one.
    int count()
    {
        // The alignment lets the bytes be read as inotify_event headers. Each event is a header
        // followed by len bytes of zero-padded name, so one read can return several events.
        alignas(inotify_event) char buffer[8192];
        ssize_t n;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                // A len of 0 means an event about the watched folder itself, with no name. The
                // name is zero-terminated, so the comparison stops at the padding.
                if (event->len > 0 && m_name == event->name)
                    ++m_count;
                // Steps over the header and its padded name to the next event in the buffer.
                p += sizeof(inotify_event) + event->len;
            }
        }
        return m_count;
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    // Kept across calls so that count() returns a running total, not the events of the last read
    // only.
    int m_count = 0;
};

class TestStartupRoutine : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init() before every test function and every data row, so no row sees the
    // settings or phrase files of another.
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void seedingDependsOnTheRunMarker_data();
    void seedingDependsOnTheRunMarker();
    void firstStartLeavesEverySlotPlayable();
    void aStartWritesTheSettingsAtMostOnce();
    void aStartCutShortIsCompletedByTheNext_data();
    void aStartCutShortIsCompletedByTheNext();
    void userNamesSurviveABadLine();
    void shippedPhrasesComeOnlyWithAFirstRun();
    void existingLongNameIsNeverReplaced();
    void laterStartsKeepTheUsersFiles();
    void unwritableSettingsOrProgramDirectoryIsNoFailure();
    void screenModeThreshold_data();
    void screenModeThreshold();

private:
    // An empty result stands for both a missing file and an empty one.
    QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The eight long names, sorted so that they can be compared with phraseFiles(), which lists
    // the directory by name.
    QStringList longNames() const
    {
        QStringList names;
        for (int slot = 1; slot <= 8; ++slot)
            names << StartupRoutine::longName(slot);
        names.sort();
        return names;
    }
    // Plain files only, so a subfolder in the program directory never counts as a phrase.
    QStringList phraseFiles() const
    {
        return QDir(m_env->programDir).entryList(QDir::Files, QDir::Name);
    }
    // What a complete first start leaves behind.
    void checkFirstStartComplete()
    {
        SettingsStore& s = m_env->settings;
        // The run marker "5" is what a finished seeding leaves behind.
        QCOMPARE(s.read(SettingKeys::run()), QStringLiteral("5"));
        for (int slot = 1; slot <= 8; ++slot) {
            QCOMPARE(PhraseSlots::name(s, slot), PhraseSlots::defaultName(slot));
            QCOMPARE(PhraseSlots::file(s, slot), m_env->file(StartupRoutine::longName(slot)));
        }
        // Equality means nothing else is left in the program directory, such as a file under a
        // shortName that was never renamed.
        QCOMPARE(phraseFiles(), longNames());
        // "RIFF" is the opening tag of a WAV file, so each phrase must be a real recording and not
        // an empty placeholder.
        for (const QString& name : longNames())
            QVERIFY2(contents(m_env->file(name)).startsWith("RIFF"), qPrintable(name));
    }

    std::unique_ptr<TestEnvironment> m_env;
};

// Lets ScreenMode serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(ScreenMode)

void TestStartupRoutine::seedingDependsOnTheRunMarker_data()
{
    // Only a marker that reads as the number 5 skips seeding, so "05" and "5.0" count as 5. Any
    // other value, including a higher one such as 6, seeds.
    QTest::addColumn<QString>("run"); // "<missing>" for no key
    QTest::addColumn<bool>("seeds");
    QTest::newRow("missing") << "<missing>" << true;
    QTest::newRow("0") << "0" << true;
    QTest::newRow("not a number") << "five" << true;
    QTest::newRow("6") << "6" << true;
    QTest::newRow("5") << "5" << false;
    QTest::newRow("05 reads as 5") << "05" << false;
    QTest::newRow("5.0 reads as 5") << "5.0" << false;
}

void TestStartupRoutine::seedingDependsOnTheRunMarker()
{
    QFETCH(QString, run);
    QFETCH(bool, seeds);
    SettingsStore& s = m_env->settings;
    if (run != QLatin1String("<missing>"))
        s.write(SettingKeys::run(), run);
    // Slot 2 gets a name and a file of the user's own before the start, so the rows show which of
    // the two seeding replaces.
    PhraseSlots::write(s, 2, QStringLiteral("Polly wants"), QStringLiteral("/mine/polly.wav"));

    // prepare() returns whether this start seeded.
    QCOMPARE(StartupRoutine::prepare(s, m_env->programDir), seeds);
    QCOMPARE(PhraseSlots::name(s, 2),
             seeds ? QStringLiteral("Here Kitty Kitty") : QStringLiteral("Polly wants"));
    // Seeding gives names only: a file the user chose stays.
    QCOMPARE(PhraseSlots::file(s, 2), QStringLiteral("/mine/polly.wav"));
    // A seed rewrites the marker as "5". Without one, the stored text stays as written, so "05" is
    // not turned into "5".
    QCOMPARE(s.read(SettingKeys::run()), seeds ? QStringLiteral("5") : run);
    for (int slot = 1; slot <= 8; ++slot) {
        if (seeds)
            QCOMPARE(PhraseSlots::name(s, slot), PhraseSlots::defaultName(slot));
        else if (slot != 2)
            QCOMPARE(PhraseSlots::name(s, slot), QString());
    }
    // A slot with no name and no file points at ".wav" in the program directory.
    QCOMPARE(PhraseSlots::file(s, 7),
             m_env->file(seeds ? QStringLiteral("Rooster.wav") : QStringLiteral(".wav")));
}

void TestStartupRoutine::firstStartLeavesEverySlotPlayable()
{
    QVERIFY(StartupRoutine::prepare(m_env->settings, m_env->programDir));
    checkFirstStartComplete();
}

// The first start used to write "run" first and then every name and path in
// sixteen more rewrites: killed in between, it stayed half-seeded for good.
void TestStartupRoutine::aStartWritesTheSettingsAtMostOnce()
{
    // The watch must exist before the first start, or the write that start makes would not be
    // seen.
    FileWrites writes(m_env->settings.path());
    StartupRoutine::prepare(m_env->settings, m_env->programDir);
    QCOMPARE(writes.count(), 1);
    StartupRoutine::prepare(m_env->settings, m_env->programDir);
    // A start that finds everything seeded and complete writes nothing at all.
    QCOMPARE(writes.count(), 1);
    // A later start that finds one path missing fills it in one write.
    m_env->settings.write(SettingKeys::slotFile(4), QString());
    // The test's own write counts as one.
    QCOMPARE(writes.count(), 2);
    StartupRoutine::prepare(m_env->settings, m_env->programDir);
    QCOMPARE(writes.count(), 3);
    // The filled-in path follows slot 4's default name.
    QCOMPARE(PhraseSlots::file(m_env->settings, 4), m_env->file(QStringLiteral("Pretty Bird.wav")));
}

void TestStartupRoutine::aStartCutShortIsCompletedByTheNext_data()
{
    // shippedWritten is how many shipped files under a shortName remain from the cut-short start.
    // settingsWritten is whether its single settings write had landed.
    QTest::addColumn<int>("shippedWritten");
    QTest::addColumn<bool>("settingsWritten");
    QTest::newRow("killed at once") << 0 << false;
    QTest::newRow("killed while writing the phrases") << 3 << false;
    QTest::newRow("killed before the settings") << 8 << false;
    QTest::newRow("killed before the renames") << 8 << true;
}

void TestStartupRoutine::aStartCutShortIsCompletedByTheNext()
{
    QFETCH(int, shippedWritten);
    QFETCH(bool, settingsWritten);
    StartupRoutine::installShippedPhrases(m_env->programDir);
    // With shippedWritten 3, for example, the files of slots 4 to 8 are removed.
    for (int slot = shippedWritten + 1; slot <= 8; ++slot)
        QVERIFY(QFile::remove(m_env->file(StartupRoutine::shortName(slot))));
    if (settingsWritten) {
        // Everything a start writes to the settings, as one write leaves it.
        SettingsBatch batch;
        batch.set(SettingKeys::run(), QStringLiteral("5"));
        QStringList names;
        for (int slot = 1; slot <= 8; ++slot) {
            batch.set(SettingKeys::slotName(slot), PhraseSlots::defaultName(slot));
            names << PhraseSlots::defaultName(slot);
        }
        // The names are passed in because, until the batch is applied, the settings do not hold
        // them yet.
        PhraseSlots::fillMissingFiles(batch, m_env->settings, m_env->programDir, names);
        QVERIFY(m_env->settings.apply(batch));
    }
    // Whatever the earlier start left unfinished, this one must bring it to the same complete
    // state.
    StartupRoutine::prepare(m_env->settings, m_env->programDir);
    checkFirstStartComplete();
}

// A bad line made every key read as its default: the start then seeded the
// default names over the user's own.
void TestStartupRoutine::userNamesSurviveABadLine()
{
    SettingsStore& s = m_env->settings;
    StartupRoutine::prepare(s, m_env->programDir);
    PhraseSlots::write(s, 1, QStringLiteral("Good morning"), m_env->file(QStringLiteral("gm.wav")));
    QFile file(s.path());
    QVERIFY(file.open(QIODevice::Append));
    // An unclosed section header is appended after a good seed.
    file.write("[oops\n");
    file.close();

    // The marker still reads as 5 despite the bad line, so no seeding happens and prepare()
    // returns false.
    QVERIFY(!StartupRoutine::prepare(s, m_env->programDir));
    QCOMPARE(PhraseSlots::name(s, 1), QStringLiteral("Good morning"));
    // The other slots keep the names the first start gave them.
    QCOMPARE(PhraseSlots::name(s, 8), PhraseSlots::defaultName(8));
    QVERIFY(contents(s.path()).endsWith("[oops\n")); // nothing to write: left as it is

    // When a start does write, the bad file is kept beside the new one.
    QVERIFY(file.open(QIODevice::Append));
    // An empty entry is appended so that the next start finds a path missing and must write.
    file.write("[files]\nword5=\n");
    file.close();
    const QByteArray bad = contents(s.path());
    // The start writes yet still returns false, since it fills in a path without seeding.
    QVERIFY(!StartupRoutine::prepare(s, m_env->programDir));
    const QStringList kept =
        QFileInfo(s.path()).dir().entryList({QStringLiteral("avilo.ini.bad-*")});
    // Exactly one copy is kept, named after the settings file with a suffix.
    QCOMPARE(kept.size(), 1);
    QCOMPARE(contents(QFileInfo(s.path()).dir().filePath(kept.first())), bad);
    QCOMPARE(PhraseSlots::name(s, 1), QStringLiteral("Good morning"));
    // The missing path for slot 5 is filled in from that slot's default name.
    QCOMPARE(PhraseSlots::file(s, 5), m_env->file(QStringLiteral("Wolf Whistle.wav")));
}

void TestStartupRoutine::shippedPhrasesComeOnlyWithAFirstRun()
{
    StartupRoutine::prepare(m_env->settings, m_env->programDir);
    // A shipped phrase is removed after a complete first start.
    QVERIFY(QFile::remove(m_env->file(QStringLiteral("Rooster.wav"))));
    // A start that does not seed installs no phrase files, so the removed one stays gone.
    StartupRoutine::prepare(m_env->settings, m_env->programDir);
    QVERIFY(!QFile::exists(m_env->file(QStringLiteral("Rooster.wav"))));
    QVERIFY(!QFile::exists(m_env->file(QStringLiteral("12347.wav"))));

    // A start that seeds again brings back what is missing.
    m_env->settings.write(SettingKeys::run(), QStringLiteral("0"));
    // A marker of "0" makes this start seed again.
    StartupRoutine::prepare(m_env->settings, m_env->programDir);
    checkFirstStartComplete();
}

void TestStartupRoutine::existingLongNameIsNeverReplaced()
{
    const QString dir = m_env->programDir;
    QFile mine(dir + QStringLiteral("/Hello.wav"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("my own hello");
    mine.close();
    // A file already sits under this name before the first start.
    QFile shipped(dir + QStringLiteral("/12341.wav"));
    QVERIFY(shipped.open(QIODevice::WriteOnly));
    shipped.write("shipped hello");
    shipped.close();

    StartupRoutine::prepare(m_env->settings, dir);
    // Neither file is overwritten by the start.
    QCOMPARE(contents(dir + QStringLiteral("/Hello.wav")), QByteArray("my own hello"));
    QCOMPARE(contents(dir + QStringLiteral("/12341.wav")), QByteArray("shipped hello"));
}

void TestStartupRoutine::laterStartsKeepTheUsersFiles()
{
    const QString dir = m_env->programDir;
    StartupRoutine::prepare(m_env->settings, dir);
    // The user recorded over "Rooster": the next start must keep that take.
    QFile rooster(dir + QStringLiteral("/Rooster.wav"));
    QVERIFY(rooster.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rooster.write("the user's own rooster");
    rooster.close();
    // The listing is taken before the second start so that any file it adds or removes shows up.
    const QStringList before = phraseFiles();
    StartupRoutine::prepare(m_env->settings, dir);
    QCOMPARE(phraseFiles(), before);
    QCOMPARE(contents(dir + QStringLiteral("/Rooster.wav")), QByteArray("the user's own rooster"));
}

void TestStartupRoutine::unwritableSettingsOrProgramDirectoryIsNoFailure()
{
    // A settings file that cannot be written: the phrases still arrive, and
    // nothing takes the place of what is there.
    QVERIFY(QDir().mkpath(m_env->settings.path()));
    // The start still counts as a seed and returns true.
    QVERIFY(StartupRoutine::prepare(m_env->settings, m_env->programDir));
    QCOMPARE(phraseFiles(), longNames());
    QVERIFY(QFileInfo(m_env->settings.path()).isDir());
    // Nothing could be stored, so slot 1's name reads back empty.
    QCOMPARE(PhraseSlots::name(m_env->settings, 1), QString());

    // A program directory that cannot be made: the settings are still seeded.
    QVERIFY(QDir(m_env->settings.path()).removeRecursively());
    // A plain file at this path means the program directory beneath it can never be created.
    const QString gone = m_env->root.path() + QStringLiteral("/a-file");
    QFile blocker(gone);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Seeding still succeeds with the settings alone.
    QVERIFY(StartupRoutine::prepare(m_env->settings, gone + QStringLiteral("/avilo")));
    QCOMPARE(PhraseSlots::name(m_env->settings, 3), QStringLiteral("Hey Cutie"));
    // The stored path points into the directory that could not be made, built from the name plus
    // ".wav".
    QCOMPARE(PhraseSlots::file(m_env->settings, 3), gone + QStringLiteral("/avilo/Hey Cutie.wav"));
}

void TestStartupRoutine::screenModeThreshold_data()
{
    QTest::addColumn<int>("heightPx");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<ScreenMode>("mode");
    // A twip is 1/1440 inch, so the height in twips is px * 1440 / dpi. Up to 7200 twips the
    // screen is Small, and above that it is Tall.
    QTest::newRow("7200 twips") << 7200 << 1440.0 << ScreenMode::Small;
    QTest::newRow("7201 twips") << 7201 << 1440.0 << ScreenMode::Tall;
    QTest::newRow("480 px at 96 dpi is 7200 twips") << 480 << 96.0 << ScreenMode::Small;
    QTest::newRow("600 px at 120 dpi is 7200 twips") << 600 << 120.0 << ScreenMode::Small;
    QTest::newRow("481 px at 96 dpi") << 481 << 96.0 << ScreenMode::Tall;
    QTest::newRow("768 px at 96 dpi") << 768 << 96.0 << ScreenMode::Tall;
    // 1080 * 1440 / 240 is 6480, so a screen tall in pixels is still Small at a high dpi.
    QTest::newRow("1080 px at 240 dpi is 6480 twips") << 1080 << 240.0 << ScreenMode::Small;
}

void TestStartupRoutine::screenModeThreshold()
{
    QFETCH(int, heightPx);
    QFETCH(double, dpi);
    QFETCH(ScreenMode, mode);
    FakeScreen screen;
    // The width stays at 1000, so only the height and the dpi vary across the rows.
    screen.size = QSize(1000, heightPx);
    screen.dpi = dpi;
    QCOMPARE(classifyScreen(screen), mode);
}

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestStartupRoutine)
#include "TestStartupRoutine.moc"
