// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtHelpViewer.h"

#include "HelpWindow.h"

#include <QFileInfo>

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
        if (owner) {
            const QRect area = owner->window()->frameGeometry();
            m_window->move(area.topRight() + QPoint(16, 0));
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
