// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The screen the windows place themselves on. Places and sizes in the program
// are twips (1/1440 inch); they become pixels through the logical DPI.
class Screen {
public:
    virtual ~Screen() = default;
    virtual QSize sizePixels() const = 0;
    // The part of the screen windows may take, in pixels: the screen less
    // the desktop's panels and bars.
    virtual QRect availablePixels() const = 0;
    virtual double logicalDpiX() const = 0;
    virtual double logicalDpiY() const = 0;

    int twipsToPixelsX(int twips) const { return qRound(twips * logicalDpiX() / 1440.0); }
    int twipsToPixelsY(int twips) const { return qRound(twips * logicalDpiY() / 1440.0); }
    QPoint twipsToPixels(int x, int y) const { return {twipsToPixelsX(x), twipsToPixelsY(y)}; }
    QSize twipsToPixels(QSize twips) const
    {
        return {twipsToPixelsX(twips.width()), twipsToPixelsY(twips.height())};
    }
    // A control's place: corner and size each rounded on their own.
    QRect twipsToPixels(const QRect& twips) const
    {
        return {twipsToPixels(twips.left(), twips.top()), twipsToPixels(twips.size())};
    }
    double heightTwips() const { return sizePixels().height() * 1440.0 / logicalDpiY(); }
};

// Which of the two sets of places the windows take: decided once at start.
enum class ScreenMode {
    Tall = 1,  // taller than 7200 twips
    Small = 2, // 7200 twips or less
};

inline ScreenMode classifyScreen(const Screen& screen)
{
    return screen.heightTwips() > 7200.0 ? ScreenMode::Tall : ScreenMode::Small;
}
