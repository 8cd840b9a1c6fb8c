// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgrammeWindowLook.h"

#include "TiledBackground.h"
#include "WindowLook.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ProgrammeWindowLook {

QVBoxLayout* clientLayout(QWidget* window)
{
    // The outer layout has no margins, so the tiled client reaches every edge of the window.
    // Controls go into the inner layout, which keeps a 12-pixel margin inside the client.
    auto* client = new TiledBackground(window);
    client->tile(WindowLook::picture(QStringLiteral(":/images/programme-background.png")), QSize(),
                 QColor(0, 0, 128));
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(client);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(12, 12, 12, 12);
    return layout;
}

QLabel* lightLabel(const QString& text, QWidget* parent)
{
    // A bold 9-point sans-serif caption in light yellow, readable on the tiled background.
    auto* label = new QLabel(text, parent);
    label->setFont(WindowLook::sansSerif(9, true));
    WindowLook::makeLightYellow(label);
    return label;
}

} // namespace ProgrammeWindowLook
