// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Screen.h"

#include <QPoint>
#include <QRect>
#include <QSize>

// The windows that place themselves when they load.
enum class PlacedWindow { Splash, Main, About, Recorder, Programming };

// The top-left corner of a window, at fractions of the screen's width and
// height chosen by the screen mode, in the screen's own units. Each fraction
// keeps the rounding its window has always had: some round to the nearest
// unit, the others drop the part of a unit.
QPoint placeOnScreen(PlacedWindow window, ScreenMode mode, QSize screen);

// A window's frame (its place and size with the title bar and borders the
// desktop gives it) brought within `available`, the screen less the
// desktop's panels: moved in, and where it is larger than the area shrunk to
// it, never below `smallest` (the frame of the window at its smallest). A
// frame that is larger even at its smallest lies at the area's top left, so
// that its title bar can be reached.
QRect fitWithin(const QRect& frame, QSize smallest, const QRect& available);
