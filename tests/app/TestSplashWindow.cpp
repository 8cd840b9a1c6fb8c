// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingKeys.h"
#include "SplashWindow.h"
#include "TestEnvironment.h"
#include "TitleMarquee.h"

#include <QAccessible>
#include <QPointer>
#include <QWindow>
#include <QtTest>

// The splash's look, place and hand-over. At 96 dpi one pixel is 15 twips.
class TestSplashWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void looksAndSitsAsLaidOut_data();
    void looksAndSitsAsLaidOut();
    void handsOverOnceAndCloses_data();
    void handsOverOnceAndCloses();
    void staysUntilTheNextWindowIsExposed();
    void reportsAWindowWithItsTitle();

private:
    SplashWindow* makeSplash();

    std::unique_ptr<TestEnvironment> m_env;
    // Built from the environment in init() so each test can change fields such as screenMode
    // before the splash reads them.
    std::unique_ptr<AppContext> m_context;
    // A QPointer goes null once the splash is deleted, which is how the tests see that it closed;
    // deleting it while null in cleanup() does nothing.
    QPointer<SplashWindow> m_splash;
    std::unique_ptr<QWidget> m_next; // the window shown after the splash, if any
    // Set by the hand-over callback: true when the splash was still visible and showed the maker's
    // notice as its title.
    bool m_upWhileLoading = false;
    // The programmingFirst argument of each hand-over call, in order; a single entry means exactly
    // one hand-over.
    QList<bool> m_handOvers;
};

// Registers ScreenMode with the meta-type system so it can serve as a QTest data column and be
// fetched with QFETCH.
Q_DECLARE_METATYPE(ScreenMode)

void TestSplashWindow::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_context = std::make_unique<AppContext>(m_env->context());
    m_handOvers.clear();
    m_upWhileLoading = false;
}

void TestSplashWindow::cleanup()
{
    delete m_splash;
    m_next.reset();
}

SplashWindow* TestSplashWindow::makeSplash()
{
    // The callback the splash calls at hand-over: it records the state of the splash, shows the
    // prepared next window if there is one, and returns it (null when none was prepared).
    m_splash = new SplashWindow(*m_context, [this](bool programmingFirst) -> QWidget* {
        // The splash is still up while the next window loads.
        m_upWhileLoading = m_splash && m_splash->isVisible() &&
                           m_splash->windowTitle() == TitleMarquee::makersNotice();
        m_handOvers << programmingFirst;
        if (m_next)
            m_next->show();
        return m_next.get();
    });
    return m_splash;
}

void TestSplashWindow::looksAndSitsAsLaidOut_data()
{
    QTest::addColumn<ScreenMode>("mode");
    QTest::addColumn<QPoint>("topLeft");
    // At 1024x768 the left edge is the width over 4.12 and the top the height over 4: 1024 / 4.12
    // = 248.5, truncated to 248, and 768 / 4 = 192.
    QTest::newRow("tall screen: 4.12 and 4 parts in") << ScreenMode::Tall << QPoint(248, 192);
    // On a small screen the divisors are 5 and 3: 1024 / 5 = 204.8, truncated to 204, and 768 / 3
    // = 256.
    QTest::newRow("small screen: 5 and 3 parts in") << ScreenMode::Small << QPoint(204, 256);
}

void TestSplashWindow::looksAndSitsAsLaidOut()
{
    QFETCH(ScreenMode, mode);
    QFETCH(QPoint, topLeft);
    m_env->screen.size = QSize(1024, 768);
    m_context->screenMode = mode;
    SplashWindow* splash = makeSplash();
    QCOMPARE(splash->objectName(), QStringLiteral("Form2"));
    QCOMPARE(splash->pos(), topLeft);
    // At 15 twips per pixel, 5415 / 15 = 361 and 2010 / 15 = 134.
    QCOMPARE(splash->size(), QSize(361, 134)); // 5415 x 2010 twips
    // Equal minimum and maximum sizes mean the splash cannot be resized.
    QCOMPARE(splash->minimumSize(), splash->maximumSize());
    QCOMPARE(splash->windowTitle(), QString(18, QLatin1Char(' ')));
    // A splash screen window: window managers give it no title bar.
    QCOMPARE(splash->windowType(), Qt::SplashScreen);
    QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(splash->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QVERIFY(!(splash->windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(splash->palette().color(QPalette::Window), QColor(Qt::black));
    QVERIFY(m_handOvers.isEmpty()); // nothing follows before it is shown
}

void TestSplashWindow::handsOverOnceAndCloses_data()
{
    QTest::addColumn<QString>("program"); // null: no key
    QTest::addColumn<bool>("programmingFirst");
    // The setting is read as an integer, so "01" counts as 1, while text that is not a number and
    // a missing key both fall back to the main window.
    QTest::newRow("1: the programming window") << "1" << true;
    QTest::newRow("01 reads as 1") << "01" << true;
    QTest::newRow("0: the main window") << "0" << false;
    QTest::newRow("not a number") << "yes" << false;
    QTest::newRow("missing") << QString() << false;
}

void TestSplashWindow::handsOverOnceAndCloses()
{
    QFETCH(QString, program);
    QFETCH(bool, programmingFirst);
    // A null string leaves the key out of the settings altogether, unlike an empty value.
    if (!program.isNull())
        m_env->settings.write(SettingKeys::startInProgramme(), program);
    SplashWindow* splash = makeSplash();
    splash->show();
    // The hand-over happens from the event loop after show(), so the test polls for it rather than
    // checking at once.
    QTRY_COMPARE(m_handOvers, QList<bool>{programmingFirst});
    // Null means the splash was deleted, not merely hidden.
    QTRY_VERIFY(!m_splash); // closed and gone
    QCOMPARE(m_handOvers.size(), 1);
    QVERIFY(m_upWhileLoading);
}

// Records whether the splash is still up when the next window's first
// frame is asked for.
class ExposeWatch : public QObject {
public:
    explicit ExposeWatch(std::function<void()> onExpose) : m_onExpose(std::move(onExpose)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The isExposed() check skips Expose events that report a window becoming unexposed.
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            m_onExpose();
        // Returning false lets the window handle the event as usual.
        return false;
    }

private:
    std::function<void()> m_onExpose;
};

void TestSplashWindow::staysUntilTheNextWindowIsExposed()
{
    m_next = std::make_unique<QWidget>();
    m_next->resize(200, 100);
    // Creating the native window makes windowHandle() non-null, so the filter can be installed
    // before anything is shown.
    m_next->winId(); // its window handle, to watch before it is shown
    bool splashUpAtExpose = false;
    int exposures = 0;
    ExposeWatch watch([&] {
        ++exposures;
        splashUpAtExpose = m_splash && m_splash->isVisible();
    });
    m_next->windowHandle()->installEventFilter(&watch);
    SplashWindow* splash = makeSplash();
    splash->show();
    QTRY_COMPARE(m_handOvers.size(), 1);
    QTRY_VERIFY(exposures > 0);
    // The splash must still be visible at the next window's first exposure, so the screen never
    // shows a gap between the two windows.
    QVERIFY(splashUpAtExpose);
    QTRY_VERIFY(!m_splash);
    QVERIFY(m_next->isVisible());
}

// A screen reader announces the splash as a window, not a "filler".
void TestSplashWindow::reportsAWindowWithItsTitle()
{
    SplashWindow* splash = makeSplash();
    // Queried before show(); the role and name come from the splash widget itself.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(splash);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Window);
    QCOMPARE(face->text(QAccessible::Name), QString(18, QLatin1Char(' ')));
}

QTEST_MAIN(TestSplashWindow)
#include "TestSplashWindow.moc"
