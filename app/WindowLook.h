// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QIcon>
#include <QPixmap>

class QWidget;

// Fonts, colours and pictures the windows share.
namespace WindowLook {

// A plain sans-serif face standing in for the classic dialog font.
QFont sansSerif(double pointSize, bool bold);

// Light yellow text on whatever lies behind the control.
void makeLightYellow(QWidget* widget);

// A built-in picture (":/images/..."), all of them PNG. The numbered ones
// carry no suffix, and guessing their format would open the MIME database.
QPixmap picture(const QString& resource);

// The program's icon on every window.
QIcon programIcon();

} // namespace WindowLook
