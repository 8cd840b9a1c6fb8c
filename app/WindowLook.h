// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

class QWidget;

// Fonts and colours the windows share.
namespace WindowLook {

// A plain sans-serif face standing in for the classic dialog font.
QFont sansSerif(double pointSize, bool bold);

// Light yellow text on whatever lies behind the control.
void makeLightYellow(QWidget* widget);

} // namespace WindowLook
