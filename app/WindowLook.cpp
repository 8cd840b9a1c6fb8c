// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowLook.h"

#include <QPalette>
#include <QWidget>

namespace WindowLook {

QFont sansSerif(double pointSize, bool bold)
{
    QFont font;
    // The families are tried in order. The style hint picks some sans-serif font when none of them
    // is installed.
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

void makeLightYellow(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 192));
    widget->setPalette(palette);
    // With no background fill, the parent's background shows behind the light-yellow text.
    widget->setAutoFillBackground(false);
}

QPixmap picture(const QString& resource)
{
    // The format is given explicitly because resource names such as ":/images/110" carry no
    // suffix.
    return QPixmap(resource, "PNG");
}

QIcon programIcon()
{
    return QIcon(picture(QStringLiteral(":/images/110")));
}

} // namespace WindowLook
