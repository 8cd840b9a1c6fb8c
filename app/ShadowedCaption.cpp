// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShadowedCaption.h"

#include "Screen.h"

#include <QLabel>

namespace {
QLabel* makeLabel(QWidget* parent, const QString& text, const QFont& font, const QColor& colour,
                  QPoint place)
{
    // The parent widget owns the new label.
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    // Only the text colour is set, so the label draws its text over whatever lies behind it.
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->move(place);
    // Sized after the font is set, so the label fits its text in that font.
    label->adjustSize();
    return label;
}
} // namespace

ShadowedCaption ShadowedCaption::make(QWidget* parent, const Screen& screen, const QString& text,
                                      const QFont& font, QPoint captionTwips,
                                      QPoint shadowOffsetTwips)
{
    // The offset is added in twips before conversion: a caption at (100, 200) with offset (15, 15)
    // puts the shadow at (115, 215) twips.
    const QPoint shadowTwips = captionTwips + shadowOffsetTwips;
    ShadowedCaption made;
    // The shadow is made first because a sibling created later is drawn above it, so the caption
    // covers the shadow.
    made.shadow = makeLabel(parent, text, font, Qt::black,
                            screen.twipsToPixels(shadowTwips.x(), shadowTwips.y()));
    made.caption = makeLabel(parent, text, font, Qt::white,
                             screen.twipsToPixels(captionTwips.x(), captionTwips.y()));
    return made;
}
