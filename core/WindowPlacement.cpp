// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPlacement.h"

#include <QtGlobal>

#include <algorithm>

namespace {

enum class Rounding { Down, Nearest };

// One coordinate: the screen's extent / divisor.
struct Fraction {
    double divisor;
    Rounding rounding;

    int of(int extent) const
    {
        // On a 1920-wide screen over 7.2 the value is 266.67: Nearest gives 267 and Down 266,
        // since the cast drops the fraction.
        const double value = extent / divisor;
        return rounding == Rounding::Nearest ? qRound(value) : static_cast<int>(value);
    }
};
struct Corner {
    Fraction left, top;
};
struct Placement {
    PlacedWindow window;
    Corner tallScreen;
    Corner smallScreen;
};

constexpr Rounding Down = Rounding::Down;
constexpr Rounding Nearest = Rounding::Nearest;

// Each row holds the window, its corner on a tall screen, then its corner on a small one, each as
// left and top divisors.
constexpr Placement placements[] = {
    {PlacedWindow::Splash, {{4.12, Down}, {4, Down}}, {{5, Down}, {3, Down}}},
    {PlacedWindow::Main, {{4, Down}, {6, Down}}, {{5, Down}, {7, Down}}},
    {PlacedWindow::About, {{6.5, Nearest}, {3, Down}}, {{11, Down}, {3, Down}}},
    {PlacedWindow::Recorder, {{3.8, Nearest}, {3.1, Nearest}}, {{4.7, Nearest}, {3, Down}}},
    {PlacedWindow::Programming, {{7.2, Nearest}, {7.2, Nearest}}, {{50, Down}, {50, Down}}},
};

} // namespace

QPoint placeOnScreen(PlacedWindow window, ScreenMode mode, QSize screen)
{
    for (const Placement& p : placements) {
        if (p.window != window)
            continue;
        // Any mode other than Tall takes the small-screen corner.
        const Corner c = mode == ScreenMode::Tall ? p.tallScreen : p.smallScreen;
        return {c.left.of(screen.width()), c.top.of(screen.height())};
    }
    // A window with no row is placed at the origin.
    return {};
}

QRect fitWithin(const QRect& frame, QSize smallest, const QRect& available)
{
    // The size is bounded to the area first and raised to smallest after, so smallest wins where
    // the two conflict.
    const QSize size = frame.size().boundedTo(available.size()).expandedTo(smallest);
    const auto within = [](int at, int extent, int first, int room) {
        // The upper bound never falls below first, which keeps clamp's bounds ordered: a 1200-wide
        // frame in a 1000-wide area at left 0 gives max(0, -200) = 0, the left edge.
        return std::clamp(at, first, std::max(first, first + room - extent));
    };
    return {within(frame.left(), size.width(), available.left(), available.width()),
            within(frame.top(), size.height(), available.top(), available.height()), size.width(),
            size.height()};
}
