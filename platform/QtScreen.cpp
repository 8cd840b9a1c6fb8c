// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtScreen.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
// Looked up again on every call, so a change of primary screen is followed.
const QScreen* primary()
{
    return QGuiApplication::primaryScreen();
}
} // namespace

QSize QtScreen::sizePixels() const
{
    // With no screen at all, the getters answer as for a 1024 by 768 screen at 96 dpi, all of it
    // available.
    return primary() ? primary()->size() : QSize(1024, 768);
}

QRect QtScreen::availablePixels() const
{
    return primary() ? primary()->availableGeometry() : QRect(QPoint(0, 0), sizePixels());
}

double QtScreen::logicalDpiX() const
{
    return primary() ? primary()->logicalDotsPerInchX() : 96.0;
}

double QtScreen::logicalDpiY() const
{
    return primary() ? primary()->logicalDotsPerInchY() : 96.0;
}
