// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QPoint>
#include <optional>

class QWidget;
class Screen;

// Top-level windows opened within the part of the screen that windows may
// take, so that no title bar hides under a desktop's top bar and no foot
// runs off a small screen.
namespace WindowFit {

// What a desktop's frame adds round `window`: its own frame once it has
// one; before that, the frame of a window already shown; with none, a title
// bar and borders of the usual size.
QMargins frameMargins(const QWidget& window);

// Puts the frame of the top-level `window` at `frameTopLeft` (centred on the
// available area when none is given), moved and, where it must, shrunk to
// no less than its smallest so that the frame lies within the screen's
// available area. Once the desktop has framed the window, a frame found
// larger than reckoned is fitted again.
void fit(QWidget& window, const Screen& screen, std::optional<QPoint> frameTopLeft = {});

} // namespace WindowFit
