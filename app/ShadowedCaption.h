// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>

class QFont;
class QLabel;
class QString;
class QWidget;
class Screen;

// A white caption over its black copy, the copy a few twips lower and to the
// right: the windows' shadowed headings.
struct ShadowedCaption {
    QLabel* caption = nullptr; // white
    QLabel* shadow = nullptr;  // black, made first so that it lies below

    // Both labels sized to their text; places in twips.
    static ShadowedCaption make(QWidget* parent, const Screen& screen, const QString& text,
                                const QFont& font, QPoint captionTwips, QPoint shadowOffsetTwips);
};
