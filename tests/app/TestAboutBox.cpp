// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutBox.h"
#include "AboutSounds.h"
#include "TestEnvironment.h"
#include "TitleMarquee.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// The about box's look, place and sounds, with a sound facility that
// records what it is asked. At 96 dpi one pixel is 15 twips.
class TestAboutBox : public QObject {
    Q_OBJECT
private slots:
    void init();
    void captionAndTextKeepTheirLayout();
    void controlsSitWhereTheLayoutPutsThem();
    void placementFollowsScreenMode_data();
    void placementFollowsScreenMode();
    void jingleLoopsFromShowingUntilTheBoxCloses_data();
    void jingleLoopsFromShowingUntilTheBoxCloses();
    void soundsAreWrittenWhereMissing();

private:
    // Rebuilt in each init, so every test starts from fresh files and settings.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<AppContext> m_context;
};

// Needed for ScreenMode to serve as a QTest data column.
Q_DECLARE_METATYPE(ScreenMode)

void TestAboutBox::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_context = std::make_unique<AppContext>(m_env->context());
}

void TestAboutBox::captionAndTextKeepTheirLayout()
{
    QCOMPARE(AboutBox::caption(), QStringLiteral("About...   Parlavo!    Version 3.0"));
    // The text uses carriage returns, character 13, as its line breaks.
    const QString cr(QChar(13));
    const QString text = AboutBox::text();
    QCOMPARE(text, "For more information about this program or other great programs.  Please stop "
                   "by our Web Site at: " +
                       cr + cr + "https://www.example.org/parlavo" + cr + cr + cr +
                       "Parlavo, the talking-bird trainer," + cr + "(c) 2026 the Parlavo team");
    // The notice is the splash's, split over two lines.
    QVERIFY(text.endsWith(TitleMarquee::makersNotice().replace(", (c)", "," + cr + "(c)")));

    AboutBox box(*m_context);
    QCOMPARE(box.windowTitle(), AboutBox::caption());
    // The label shows the same text with each carriage return turned into a newline.
    QCOMPARE(box.findChild<QLabel*>("Label1")->text(), QString(text).replace(cr, "\n"));
}

void TestAboutBox::controlsSitWhereTheLayoutPutsThem()
{
    AboutBox box(*m_context);
    QCOMPARE(box.objectName(), QStringLiteral("About"));
    // The fixed size is checked along with each control's place below, in pixels.
    QCOMPARE(box.size(), QSize(502, 228));
    QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(box.windowType(), Qt::Tool); // kept out of the task bar
    auto* label = box.findChild<QLabel*>("Label1");
    QCOMPARE(label->geometry(), QRect(320, 16, 169, 145));
    QVERIFY(label->wordWrap());
    QCOMPARE(label->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QCOMPARE(label->palette().color(QPalette::Window), QColor(Qt::white));
    auto* ok = box.findChild<QPushButton*>("Command1");
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(ok->geometry(), QRect(424, 177, 57, 25));
}

void TestAboutBox::placementFollowsScreenMode_data()
{
    QTest::addColumn<ScreenMode>("mode");
    QTest::addColumn<QPoint>("topLeft");
    // Tall: x is 1280 / 6.5 = 196.9, rounded to 197, and y is 1024 / 3 = 341 in integer division.
    // Short: x is 1280 / 11 = 116.
    QTest::newRow("tall screen") << ScreenMode::Tall << QPoint(qRound(1280 / 6.5), 1024 / 3);
    QTest::newRow("short screen") << ScreenMode::Small << QPoint(1280 / 11, 1024 / 3);
}

void TestAboutBox::placementFollowsScreenMode()
{
    QFETCH(ScreenMode, mode);
    QFETCH(QPoint, topLeft);
    // Screen size and mode are set before the box is built, since the position is expected from
    // construction alone.
    m_env->screen.size = {1280, 1024};
    m_context->screenMode = mode;
    AboutBox box(*m_context);
    QCOMPARE(box.pos(), topLeft);
}

void TestAboutBox::jingleLoopsFromShowingUntilTheBoxCloses_data()
{
    QTest::addColumn<bool>("viaOk");
    QTest::newRow("OK") << true;
    QTest::newRow("Escape") << false;
}

void TestAboutBox::jingleLoopsFromShowingUntilTheBoxCloses()
{
    QFETCH(bool, viaOk);
    QStringList& calls = m_env->fakeAudio.facility.calls;
    AboutBox box(*m_context);
    // Building the box plays nothing; the jingle starts only when the box is shown.
    QVERIFY(calls.isEmpty());
    box.show();
    QCOMPARE(calls, QStringList{"loop " + m_env->file("nshot.wav")});
    if (viaOk)
        box.findChild<QPushButton*>("Command1")->click();
    else
        QTest::keyClick(&box, Qt::Key_Escape);
    // Closing by either OK or Escape adds exactly one play of blank.wav after the loop.
    QCOMPARE(calls,
             (QStringList{"loop " + m_env->file("nshot.wav"), "once " + m_env->file("blank.wav")}));
    QVERIFY(!box.isVisible());
    // OK accepts the dialog and Escape rejects it.
    QCOMPARE(box.result(), int(viaOk ? QDialog::Accepted : QDialog::Rejected));
}

void TestAboutBox::soundsAreWrittenWhereMissing()
{
    // A blank.wav is written first with its own contents, to show that a file already there is not
    // replaced.
    QFile own(m_env->file("blank.wav"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("mine");
    own.close();

    AboutSounds::installMissing(m_env->programDir);
    // The written nshot.wav must match the copy in the Qt resources byte for byte.
    QFile shipped(":/sounds/nshot.wav");
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QFile written(m_env->file("nshot.wav"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), shipped.readAll());
    QVERIFY(own.open(QIODevice::ReadOnly));
    QCOMPARE(own.readAll(), QByteArray("mine")); // a file that is there stays
}

QTEST_MAIN(TestAboutBox)
#include "TestAboutBox.moc"
