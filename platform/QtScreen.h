// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Screen.h"

// The primary screen as the windowing system reports it.
class QtScreen : public Screen {
public:
    QSize sizePixels() const override;
    QRect availablePixels() const override;
    double logicalDpiX() const override;
    double logicalDpiY() const override;
};
