// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtHelpViewer.h"

#include "HelpWindow.h"
#include "WindowPlacement.h"

#include <QEvent>
#include <QFileInfo>
#include <QScreen>
#include <algorithm>

namespace {
constexpr int Gap = 16;

QMargins frameOf(const QWidget& window)
{
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The help is placed by the frame of the window that asked for it; its own
// may be larger (a resizable window has a grip). Once the desktop has framed
// it, a frame beyond the available area is brought within it.
class FitWhenFramed : public QObject {
public:
    FitWhenFramed(QWidget& window, const QRect& available)
        : QObject(&window), m_window(window), m_available(available)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show) ||
            !m_window.isVisible() || frameOf(m_window).isNull())
            return false;
        m_window.removeEventFilter(this);
        const QMargins frame = frameOf(m_window);
        if (!m_available.contains(m_window.frameGeometry())) {
            const QRect fitted = fitWithin(
                m_window.frameGeometry(),
                m_window.minimumSizeHint().expandedTo(m_window.minimumSize()).grownBy(frame),
                m_available);
            m_window.move(fitted.topLeft());
            m_window.resize(fitted.size().shrunkBy(frame));
        }
        deleteLater();
        return false;
    }

private:
    QWidget& m_window;
    QRect m_available;
};

} // namespace

QRect QtHelpViewer::placeBeside(const QRect& ownerFrame, QSize wanted, const QRect& screen,
                                int minimumWidth)
{
    const int roomRight = screen.right() - (ownerFrame.right() + Gap);
    const int roomLeft = ownerFrame.left() - Gap - screen.left();
    int width = wanted.width();
    int left = 0;
    if (roomRight >= width) {
        left = ownerFrame.right() + Gap;
    } else if (roomLeft >= width) {
        left = ownerFrame.left() - Gap - width;
    } else if (std::max(roomRight, roomLeft) >= minimumWidth) {
        // Narrowed to the wider side's room.
        width = std::max(roomRight, roomLeft);
        left = roomRight >= roomLeft ? ownerFrame.right() + Gap : screen.left();
    } else {
        width = std::min(width, screen.width());
        left = std::max(screen.left(), screen.right() + 1 - width);
    }
    const int height = std::min(wanted.height(), screen.height());
    const int top = std::clamp(ownerFrame.top(), screen.top(),
                               std::max(screen.top(), screen.bottom() + 1 - height));
    return {left, top, width, height};
}

QtHelpViewer::~QtHelpViewer()
{
    delete m_window;
}

void QtHelpViewer::show(QWidget* owner, const QString& helpFile, HelpCommand command, int context)
{
    if (m_window && QFileInfo(m_window->helpFile()) != QFileInfo(helpFile))
        delete m_window;
    if (!m_window) {
        // Not a child of the owner: the help stays open when that window
        // hides or closes.
        m_window = new HelpWindow(helpFile);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(m_window, &HelpWindow::closing, m_window,
                         [this](const QRect& geometry) { m_place = geometry; });
        if (m_place) {
            m_window->setGeometry(*m_place);
        } else if (owner) {
            const QWidget& asking = *owner->window();
            // The help gets a frame like the one the asking window has: the
            // place found is the frame's.
            const QRect inner = asking.geometry();
            const QRect outer = asking.frameGeometry();
            const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                                 outer.right() - inner.right(), outer.bottom() - inner.bottom());
            const QRect place = placeBeside(
                outer, m_window->size().grownBy(frame), asking.screen()->availableGeometry(),
                m_window->minimumSizeHint().width() + frame.left() + frame.right());
            m_window->move(place.topLeft());
            m_window->resize(place.size().shrunkBy(frame));
            new FitWhenFramed(*m_window, asking.screen()->availableGeometry());
        }
    }

    switch (command) {
    case HelpCommand::Contents:
        m_window->showContents();
        break;
    case HelpCommand::Index:
        m_window->showIndex();
        break;
    case HelpCommand::HelpOnHelp:
        if (!m_window->showTopic(QStringLiteral("helponhelp")))
            m_window->showContents();
        break;
    case HelpCommand::Context:
        // A number the help does not know opens the contents instead.
        if (!m_window->showTopic(QString::number(context)))
            m_window->showContents();
        break;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

HelpWindow* QtHelpViewer::window() const
{
    return m_window;
}
