// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowAccessibility.h"

#include <QAccessibleWidget>
#include <QDialog>
#include <QMainWindow>

namespace {
QAccessibleInterface* plainWindowAsFrame(const QString& key, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Asked once per class of the object's chain, most derived first: answer
    // only the first asking, and only for windows Qt has no own view of.
    if (!widget || key != QLatin1String(object->metaObject()->className()) || !widget->isWindow() ||
        qobject_cast<QMainWindow*>(widget) || qobject_cast<QDialog*>(widget))
        return nullptr;
    const Qt::WindowType type = widget->windowType();
    if (type != Qt::Window && type != Qt::SplashScreen)
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}
} // namespace

void reportPlainWindowsAsFrames()
{
    static const bool installed = [] {
        QAccessible::installFactory(plainWindowAsFrame);
        return true;
    }();
    Q_UNUSED(installed);
}
