// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContextHelpKey.h"

#include "HelpContext.h"
#include "HelpViewer.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace {

// The window a menu belongs to: a popup is a window of its own.
QWidget* menuOwner(QWidget* menu)
{
    QWidget* parent = menu->parentWidget();
    while (parent && qobject_cast<QMenu*>(parent))
        parent = parent->parentWidget();
    return parent ? parent->window() : menu;
}

int ofMenuAction(const QAction* action)
{
    if (!action)
        return 0;
    if (const int own = HelpContext::of(action))
        return own;
    return action->menu() ? HelpContext::of(action->menu()) : 0;
}

// The widget's own number, else the nearest container's, up to its window.
int ofWidget(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (const int own = HelpContext::of(w))
            return own;
        if (w->isWindow())
            break;
    }
    return 0;
}

} // namespace

ContextHelpKey::ContextHelpKey(HelpViewer& viewer, QString helpFile, QObject* parent)
    : QObject(parent), m_viewer(viewer), m_helpFile(std::move(helpFile))
{
}

int ContextHelpKey::contextFor(QWidget* receiver, QWidget** owner)
{
    QWidget* asking = receiver ? receiver->window() : nullptr;
    int context = 0;

    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        // The command in use, or the menu title when none is; without a
        // number of its own it uses the window's.
        asking = menuOwner(menu);
        if (QAction* command = menu->activeAction())
            context = ofMenuAction(command);
        else
            context =
                HelpContext::of(menu) ? HelpContext::of(menu) : ofMenuAction(menu->menuAction());
        if (!context)
            context = ofWidget(asking);
    } else if (auto* bar = qobject_cast<QMenuBar*>(receiver); bar && bar->activeAction()) {
        context = ofMenuAction(bar->activeAction());
        if (!context)
            context = ofWidget(bar);
    } else {
        QWidget* focus = QApplication::focusWidget();
        QWidget* inUse =
            focus && receiver && focus->window() == receiver->window() ? focus : receiver;
        context = ofWidget(inUse);
    }
    if (owner)
        *owner = asking;
    return context;
}

bool ContextHelpKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    QWidget* owner = nullptr;
    const int context = contextFor(static_cast<QWidget*>(watched), &owner);
    if (context > 0)
        m_viewer.show(owner, m_helpFile, HelpCommand::Context, context);
    // Handled either way: a key press travels up through the parents.
    return true;
}
