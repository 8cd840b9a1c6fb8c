// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPlacement.h"

namespace {

// left = screen width / x, top = screen height / y
struct Divisors {
    double x, y;
};
struct Placement {
    PlacedWindow window;
    Divisors tallScreen;  // screen mode 1
    Divisors smallScreen; // screen mode 2
};

constexpr Placement placements[] = {
    {PlacedWindow::Splash, {4.12, 4}, {5, 3}},
    {PlacedWindow::Main, {4, 6}, {5, 7}},
    {PlacedWindow::About, {6.5, 3}, {11, 3}},
    {PlacedWindow::Recorder, {3.8, 3.1}, {4.7, 3}},
    {PlacedWindow::Programming, {7.2, 7.2}, {50, 50}},
};

} // namespace

QPoint placeOnScreen(PlacedWindow window, int screenMode, QSize screen)
{
    for (const Placement& p : placements) {
        if (p.window != window)
            continue;
        const Divisors d = screenMode == 1 ? p.tallScreen : p.smallScreen;
        return {static_cast<int>(screen.width() / d.x), static_cast<int>(screen.height() / d.y)};
    }
    return {};
}
