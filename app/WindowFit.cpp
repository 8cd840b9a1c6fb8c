// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFit.h"

#include "Screen.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

// A title bar and thin borders, as most desktops draw them.
constexpr QMargins UsualFrame(4, 40, 4, 4);

QMargins marginsOf(const QWidget& window)
{
    const QRect inner = window.geometry();
    const QRect frame = window.frameGeometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

bool framed(const QWidget& window)
{
    // A hidden window, or one whose frame equals its client area, has not been framed yet.
    return window.isVisible() && window.frameGeometry() != window.geometry();
}

QSize smallestOf(const QWidget& window)
{
    // Each dimension takes the larger of the explicit minimum and the layout's minimum hint.
    return window.minimumSize().expandedTo(window.minimumSizeHint());
}

bool frameless(const QWidget& window)
{
    // Splash screens and frameless windows get no margins.
    return window.windowType() == Qt::SplashScreen ||
           window.windowFlags().testFlag(Qt::FramelessWindowHint);
}

void place(QWidget& window, const QRect& available, const QMargins& margins,
           std::optional<QPoint> frameTopLeft)
{
    // A window its layout sizes takes that size before it is fitted.
    if (!window.testAttribute(Qt::WA_Resized))
        window.adjustSize();
    // An 800x600 client area with the usual frame gives an 808x644 frame.
    const QSize frameSize = window.size().grownBy(margins);
    // Centring 808x644 in a 1920x1040 area whose top-left is (0,24) gives a top-left of (556,222).
    const QPoint topLeft = frameTopLeft.value_or(
        available.topLeft() + QPoint((available.width() - frameSize.width()) / 2,
                                     (available.height() - frameSize.height()) / 2));
    const QRect frame =
        fitWithin(QRect(topLeft, frameSize), smallestOf(window).grownBy(margins), available);
    // move positions a top-level window's frame, while resize sets only its client area, so the
    // margins are taken off again.
    window.move(frame.topLeft());
    window.resize(frame.size().shrunkBy(margins));
}

// Fits the window again by its real frame, once the desktop has given it one.
class FitWhenFramed : public QObject {
public:
    // The name lets fit find a filter already installed on the window and skip adding a second
    // one.
    static inline const QString Name = QStringLiteral("fitWhenFramed");

    FitWhenFramed(QWidget& window, const QRect& available, const QMargins& reckoned)
        : QObject(&window), m_window(window), m_available(available), m_reckoned(reckoned)
    {
        setObjectName(Name);
        window.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) &&
            framed(m_window)) {
            // Removed on the first framed event, so the refit happens at most once.
            m_window.removeEventFilter(this);
            const QRect frame = m_window.frameGeometry();
            // The window is refitted only when the real margins differ from the reckoned ones and
            // the frame overflows the available area. It keeps its current top-left as the
            // requested place.
            if (marginsOf(m_window) != m_reckoned && !m_available.contains(frame))
                place(m_window, m_available, marginsOf(m_window), frame.topLeft());
            deleteLater();
        }
        // Events are only watched, never consumed.
        return false;
    }

private:
    QWidget& m_window;
    QRect m_available;
    QMargins m_reckoned;
};

} // namespace

namespace WindowFit {

QMargins frameMargins(const QWidget& window)
{
    if (frameless(window))
        return {};
    // In order: the window's own frame, then the frame of another framed window, then the usual
    // size.
    if (framed(window))
        return marginsOf(window);
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != &window && !frameless(*other) && framed(*other))
            return marginsOf(*other);
    }
    return UsualFrame;
}

void fit(QWidget& window, const Screen& screen, std::optional<QPoint> frameTopLeft)
{
    const QMargins margins = frameMargins(window);
    const QRect available = screen.availablePixels();
    place(window, available, margins, frameTopLeft);
    // A window that is already framed, or frameless, needs no later check.
    if (!framed(window) && !frameless(window) &&
        !window.findChild<QObject*>(FitWhenFramed::Name, Qt::FindDirectChildrenOnly))
        new FitWhenFramed(window, available, margins);
}

} // namespace WindowFit
