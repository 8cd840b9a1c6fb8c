// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtHelpViewer.h"

#include "HelpWindow.h"

#include <QFileInfo>
#include <QScreen>

namespace {

// Right of the asking window where there is room, else left of it, always
// on its screen.
void placeBeside(QWidget& help, const QWidget& owner)
{
    const QRect screen = owner.screen()->availableGeometry();
    const QRect beside = owner.frameGeometry();
    QPoint at(beside.right() + 16, beside.top());
    if (at.x() + help.width() > screen.right())
        at.setX(beside.left() - 16 - help.width());
    at.setX(
        std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() - help.width())));
    at.setY(
        std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() - help.height())));
    help.move(at);
}

} // namespace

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
        if (owner)
            placeBeside(*m_window, *owner->window());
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
