// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportFilter.h"
#include "MainWindow.h"
#include "PhraseLoudness.h"
#include "PhraseSlots.h"
#include "RepeatLoop.h"
#include "SlotChooser.h"
#include "SoundFileAnalysis.h"
#include "TestEnvironment.h"
#include "WaveFixtures.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <sndfile.h>

// Import of any sound format, refusal of what is no sound, and files
// dropped on the phrase buttons: on the main window, with the real decoder's
// checks and scripted dialogs.
class TestImportFormats : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void chosenFileIsTakenOrRefused_data();
    void chosenFileIsTakenOrRefused();
    void droppedFileImportsIntoItsSlot_data();
    void droppedFileImportsIntoItsSlot();
    void dropIsIgnoredWhileChoosing();

private:
    // Finds slot button N by its object name "C" plus the number, e.g. "C3" for slot 3; the
    // callers dereference the result, so they rely on slots 1 to 8 existing.
    QPushButton* button(int slot)
    {
        return m_main->findChild<QPushButton*>(QStringLiteral("C%1").arg(slot));
    }
    // As a file manager drops one file: enter, then drop. True when taken.
    bool drop(QWidget* target, const QString& path);
    // Checks that choosing a slot is over: Command1 hidden, Slider1 enabled and all eight slot
    // buttons enabled again.
    void verifyChooserEnded();

    // Members are destroyed in reverse order of declaration, so the window goes before the context
    // and the environment it was built from.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<SoundFileAnalysis> m_analysis;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_main;
    // Directory under the environment root that holds the sample files written by init.
    QString m_sounds;
};

// QtTest runs init before every test function and before every data row, so each row starts with a
// fresh environment, window and set of sample files.
void TestImportFormats::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_analysis = std::make_unique<SoundFileAnalysis>();
    // The fake audio gets a pointer to this analysis object, while m_analysis keeps ownership of
    // it.
    m_env->fakeAudio.analysisToGive = m_analysis.get();
    m_env->writeDefaultNames();
    m_context = std::make_unique<AppContext>(m_env->context());
    m_main = std::make_unique<MainWindow>(*m_context);
    // The chooser is created here and is not stored; it is attached to the window's slot picker,
    // which the import command and the O3 click go through.
    new SlotChooser(*m_context, m_main->slotPicker());
    // The window has to be shown for the isVisible checks and the mouse clicks to act on it.
    m_main->show();
    m_sounds = m_env->root.path() + QStringLiteral("/sounds");
    QVERIFY(QDir().mkpath(m_sounds));
    // libsndfile takes a major format ORed with a subtype, so each format here joins a container
    // flag and a codec flag.
    const int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    const int opus = SF_FORMAT_OGG | SF_FORMAT_OPUS;
    QVERIFY(WaveFixtures::writeTone(m_sounds + "/Polly.mp3", 800, 700, 44100, 1, mp3));
    // Opus gets 48000 Hz, one of the rates the Opus codec allows.
    QVERIFY(WaveFixtures::writeTone(m_sounds + "/Kiwi.opus", 800, 700, 48000, 1, opus));
    // FLAC is written in stereo with 16-bit samples, where the other two tones are mono.
    QVERIFY(WaveFixtures::writeTone(m_sounds + "/Tui.flac", 800, 700, 44100, 2,
                                    SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    QVERIFY(WaveFixtures::writeBytes(m_sounds + "/Notes.txt", "Polly wants a cracker\n"));
    // The file begins like a wave file but holds no sound, so accepting it by name or by its first
    // bytes alone would fail the test.
    QVERIFY(WaveFixtures::writeBytes(m_sounds + "/Fake.wav", "RIFF and nothing more"));
}

void TestImportFormats::cleanup()
{
    // The window is destroyed before the check, so any problem raised while it closes is in the
    // list checked next.
    m_main.reset();
    // A failure prints every recorded dialog problem, one per line.
    QVERIFY2(m_env->dialogs.problems().isEmpty(), qPrintable(m_env->dialogs.problems().join('\n')));
}

void TestImportFormats::verifyChooserEnded()
{
    QVERIFY(!m_main->findChild<QPushButton*>(QStringLiteral("Command1"))->isVisible());
    QVERIFY(m_main->findChild<QScrollBar*>(QStringLiteral("Slider1"))->isEnabled());
    for (int slot = 1; slot <= 8; ++slot)
        QVERIFY(button(slot)->isEnabled());
}

bool TestImportFormats::drop(QWidget* target, const QString& path)
{
    // Both events keep a pointer to this data, so it has to live until after the drop; here it
    // stays in scope to the end.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // As in a real drag, a refused enter means no drop is ever sent.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

void TestImportFormats::chosenFileIsTakenOrRefused_data()
{
    // Each row gives a file name under m_sounds and whether the import should accept it.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("taken");
    QTest::newRow("mp3") << "Polly.mp3" << true;
    QTest::newRow("opus") << "Kiwi.opus" << true;
    QTest::newRow("flac") << "Tui.flac" << true;
    QTest::newRow("text") << "Notes.txt" << false;
    QTest::newRow("no sound behind a wave name") << "Fake.wav" << false;
}

void TestImportFormats::chosenFileIsTakenOrRefused()
{
    QFETCH(QString, file);
    QFETCH(bool, taken);
    const QString path = m_sounds + QLatin1Char('/') + file;
    // The slot's current file is kept, so the refusal branch can show that it is left unchanged.
    const QString oldFile = PhraseSlots::file(m_env->settings, 3);
    m_main->findChild<QAction*>(QStringLiteral("mnu_import"))->trigger();
    // The scripted file choice has to be queued before the O3 click, since the file dialog opens
    // as a result of that click.
    m_env->dialogs.willChooseFile(path);
    // Only a refusal queues an Ok answer for the error box; in the taken case the empty shown()
    // check catches any box that does appear.
    if (!taken)
        m_env->dialogs.willAnswer(Answer::Ok);
    QTest::mouseClick(m_main->findChild<QLabel*>(QStringLiteral("O3")), Qt::LeftButton);

    if (taken) {
        QVERIFY(m_env->dialogs.shown().isEmpty());
        QCOMPARE(PhraseSlots::file(m_env->settings, 3), path);
        // completeBaseName drops only the last suffix, e.g. "Polly.mp3" gives "Polly" and
        // "a.b.mp3" would give "a.b".
        QCOMPARE(button(3)->text(), QFileInfo(file).completeBaseName());
        // Measured in the background as soon as it is taken.
        QTRY_VERIFY(PhraseLoudness::stored(m_env->settings, m_env->data, 3));
    } else {
        QCOMPARE(m_env->dialogs.shown().size(), 1);
        QCOMPARE(m_env->dialogs.shown()[0].title, QStringLiteral("Parlavo!"));
        // The message must be exactly ImportFilter::refusal for this path, and it names the file.
        QCOMPARE(m_env->dialogs.shown()[0].text, ImportFilter::refusal(path));
        QVERIFY(m_env->dialogs.shown()[0].text.contains(file));
        QCOMPARE(m_env->dialogs.shown()[0].style, MessageStyle::Critical);
        // "Hey Cutie" is the name writeDefaultNames gives slot 3; a refusal keeps both the name
        // and the button text.
        QCOMPARE(PhraseSlots::name(m_env->settings, 3), QStringLiteral("Hey Cutie"));
        QCOMPARE(PhraseSlots::file(m_env->settings, 3), oldFile);
        QCOMPARE(button(3)->text(), QStringLiteral("Hey Cutie"));
    }
    // Both outcomes have to leave the chooser in its ended state.
    verifyChooserEnded();
}

void TestImportFormats::droppedFileImportsIntoItsSlot_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("taken");
    // Only three formats are tried by drop; the FLAC and fake-wave cases are covered by the
    // chooser test.
    QTest::newRow("mp3") << "Polly.mp3" << true;
    QTest::newRow("opus") << "Kiwi.opus" << true;
    QTest::newRow("text") << "Notes.txt" << false;
}

void TestImportFormats::droppedFileImportsIntoItsSlot()
{
    QFETCH(QString, file);
    QFETCH(bool, taken);
    const QString path = m_sounds + QLatin1Char('/') + file;
    // A phrase repeating is stopped, as by the import command.
    QTest::mouseClick(button(1), Qt::LeftButton);
    QVERIFY(m_main->repeatLoop().isRepeating());
    if (!taken)
        m_env->dialogs.willAnswer(Answer::Ok);
    // The drop is accepted even for a refused file: the refusal comes afterwards, as a message
    // box.
    QVERIFY(drop(button(5), path));

    QVERIFY(!m_main->repeatLoop().isRepeating());
    // A drop never asks for a file, because the path comes with the drop.
    QVERIFY(m_env->dialogs.filesAsked().isEmpty());
    // The dropped file's directory, with a trailing slash, is remembered as the last import
    // directory, whether or not the file is taken.
    QCOMPARE(m_env->settings.read(QStringLiteral("import"), QStringLiteral("lastdir")),
             m_sounds + QLatin1Char('/'));
    if (taken) {
        QCOMPARE(PhraseSlots::name(m_env->settings, 5), QFileInfo(file).completeBaseName());
        QCOMPARE(PhraseSlots::file(m_env->settings, 5), path);
        QCOMPARE(button(5)->text(), QFileInfo(file).completeBaseName());
    } else {
        QCOMPARE(m_env->dialogs.shown().size(), 1);
        QCOMPARE(m_env->dialogs.shown()[0].text, ImportFilter::refusal(path));
        // "Wolf Whistle" is slot 5's default name, left as it was after a refusal.
        QCOMPARE(PhraseSlots::name(m_env->settings, 5), QStringLiteral("Wolf Whistle"));
    }
    // After the drop the menu state has to be back to Free.
    QCOMPARE(m_main->menuState(), MainWindow::MenuState::Free);
    verifyChooserEnded();
    // Other slots are untouched.
    QCOMPARE(PhraseSlots::name(m_env->settings, 4), QStringLiteral("Pretty Bird"));
}

void TestImportFormats::dropIsIgnoredWhileChoosing()
{
    // The import command is triggered but no slot is picked, so the window is still choosing and
    // the drop is refused at the enter event.
    m_main->findChild<QAction*>(QStringLiteral("mnu_import"))->trigger();
    QVERIFY(!drop(button(5), m_sounds + QStringLiteral("/Polly.mp3")));
    QCOMPARE(PhraseSlots::name(m_env->settings, 5), QStringLiteral("Wolf Whistle"));
    // Two files at once, or a web link, are not a phrase either.
    QTest::mouseClick(m_main->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(m_sounds + "/Polly.mp3"),
                 QUrl::fromLocalFile(m_sounds + "/Kiwi.opus")});
    // Point (5, 5) lies inside the button, so the test is not about where the drag enters.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button(5), &enter);
    QVERIFY(!enter.isAccepted());
    QMimeData web;
    // Not a local file, so it cannot be imported as a phrase.
    web.setUrls({QUrl(QStringLiteral("https://example.org/Polly.mp3"))});
    QDragEnterEvent enterWeb(QPoint(5, 5), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button(5), &enterWeb);
    QVERIFY(!enterWeb.isAccepted());
}

// QTEST_MAIN creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestImportFormats)
#include "TestImportFormats.moc"
