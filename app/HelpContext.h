// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QVariant>

// The help topic a window, control or menu command stands for. F1 asks the
// help viewer for the number of the control or command in use, else for its
// window's.
namespace HelpContext {

inline constexpr const char* Property = "helpContext";

inline void set(QObject* carrier, int context)
{
    carrier->setProperty(Property, context);
}

// 0 when the object carries no number of its own.
inline int of(const QObject* carrier)
{
    return carrier ? carrier->property(Property).toInt() : 0;
}

} // namespace HelpContext
