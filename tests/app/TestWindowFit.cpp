// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "WindowFit.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// FixedSize and Splash get a fixed size, Resized gets a minimum and a current size, and
// SizedByItsLayout takes its size only from a label's minimum through its layout.
enum class Kind { FixedSize, Resized, SizedByItsLayout, Splash };

// A 1366 x 768 screen with a 32-pixel bar at its top, as most laptops and
// desktops have it.
const QRect Laptop(0, 32, 1366, 736);

// size goes unused for SizedByItsLayout, and smallest goes unused for FixedSize and Splash.
std::unique_ptr<QWidget> windowOf(Kind kind, QSize size, QSize smallest)
{
    auto window =
        std::make_unique<QWidget>(nullptr, kind == Kind::Splash ? Qt::SplashScreen : Qt::Window);
    switch (kind) {
    case Kind::FixedSize:
    case Kind::Splash:
        window->setFixedSize(size);
        break;
    case Kind::Resized:
        window->setMinimumSize(smallest);
        window->resize(size);
        break;
    case Kind::SizedByItsLayout: {
        // Through the layout, the label's minimum becomes the window's minimumSizeHint, which the
        // last checks compare against.
        auto* layout = new QVBoxLayout(window.get());
        auto* content = new QLabel(QStringLiteral("content"), window.get());
        content->setMinimumSize(smallest);
        layout->addWidget(content);
        break;
    }
    }
    return window;
}

} // namespace

// Both types are used as QTest data columns, so they must be registered as metatypes.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(std::optional<QPoint>)

// Windows placed by WindowFit on a laptop's screen, off-screen: no desktop
// frames them, so their frames are reckoned.
class TestWindowFit : public QObject {
    Q_OBJECT
private slots:
    void aWindowOpensWithinTheAvailableArea_data();
    void aWindowOpensWithinTheAvailableArea();
};

void TestWindowFit::aWindowOpensWithinTheAvailableArea_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("smallest");
    QTest::addColumn<std::optional<QPoint>>("placed");
    // The frame's place and size; of its size at least the window's.
    QTest::addColumn<QRect>("frame");
    // An empty optional means no place is given, and the rows that use it expect the window
    // centred across the area.
    const std::optional<QPoint> centred;
    // The margins of a default top-level widget serve as the frame for every framed row.
    const QMargins usual = WindowFit::frameMargins(QWidget());
    // A zero in one dimension leaves just the margins there, so framed({980, 0}).width() is the
    // framed width alone.
    const auto framed = [&](QSize size) { return size.grownBy(usual); };
    QTest::newRow("fits where it is placed")
        << Kind::FixedSize << QSize(400, 300) << QSize() << std::optional(QPoint(100, 100))
        << QRect(QPoint(100, 100), framed({400, 300}));
    QTest::newRow("placed under the top bar: moved below it")
        << Kind::FixedSize << QSize(400, 300) << QSize() << std::optional(QPoint(100, 0))
        << QRect(QPoint(100, 32), framed({400, 300}));
    QTest::newRow("placed over the foot: moved up")
        << Kind::FixedSize << QSize(400, 300) << QSize() << std::optional(QPoint(100, 600))
        << QRect(QPoint(100, 768 - framed({400, 300}).height()), framed({400, 300}));
    QTest::newRow("980 x 720 and its title bar: shrunk to the area, centred")
        << Kind::Resized << QSize(980, 720) << QSize(640, 480) << centred
        << QRect((1366 - framed({980, 0}).width()) / 2, 32, framed({980, 0}).width(), 736);
    QTest::newRow("taller than the area at its smallest: its smallest, at the top")
        << Kind::Resized << QSize(980, 900) << QSize(640, 760) << centred
        << QRect((1366 - framed({980, 0}).width()) / 2, 32, framed({980, 0}).width(),
                 framed({0, 760}).height());
    QTest::newRow("of one size too tall: at the top, its size kept")
        << Kind::FixedSize << QSize(600, 720) << QSize() << std::optional(QPoint(300, 200))
        << QRect(QPoint(300, 32), framed({600, 720}));
    QTest::newRow("sized by its layout, that size fitted")
        << Kind::SizedByItsLayout << QSize() << QSize(500, 900) << std::optional(QPoint(10, 10))
        << QRect(QPoint(10, 32), QSize(0, 0));
    QTest::newRow("a splash has no frame")
        << Kind::Splash << QSize(361, 134) << QSize() << std::optional(QPoint(200, 0))
        << QRect(200, 32, 361, 134);
}

void TestWindowFit::aWindowOpensWithinTheAvailableArea()
{
    QFETCH(Kind, kind);
    QFETCH(QSize, size);
    QFETCH(QSize, smallest);
    QFETCH(std::optional<QPoint>, placed);
    QFETCH(QRect, frame);
    FakeScreen screen;
    screen.size = QSize(1366, 768);
    screen.available = Laptop;
    const std::unique_ptr<QWidget> window = windowOf(kind, size, smallest);
    WindowFit::fit(*window, screen, placed);

    // The window's position is taken as the frame's top-left, and the size is grown by the
    // reckoned margins.
    const QRect fitted(window->pos(), window->size().grownBy(WindowFit::frameMargins(*window)));
    // The frame must lie within the area unless it is taller than the area. The message prints the
    // fitted rectangle.
    QVERIFY2(Laptop.contains(fitted) || fitted.height() > Laptop.height(),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(fitted.x())
                            .arg(fitted.y())
                            .arg(fitted.width())
                            .arg(fitted.height())));
    QCOMPARE(fitted.topLeft(), frame.topLeft());
    if (!frame.size().isEmpty())
        QCOMPARE(fitted.size(), frame.size());
    // Never below the window's smallest.
    QVERIFY(window->width() >= window->minimumSizeHint().width());
    QVERIFY(window->height() >= window->minimumSizeHint().height());
}

QTEST_MAIN(TestWindowFit)
#include "TestWindowFit.moc"
