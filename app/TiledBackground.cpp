// SPDX-License-Identifier: GPL-3.0-or-later
#include "TiledBackground.h"

#include <QPainter>

TiledBackground::TiledBackground(QWidget* parent) : QWidget(parent) {}

void TiledBackground::tile(const QPixmap& tile, QSize step, const QColor& background)
{
    m_drawing = QPixmap(size());
    m_drawing.fill(background);
    QPainter painter(&m_drawing);
    for (int y = 0; y <= height(); y += std::max(1, step.height())) {
        for (int x = 0; x <= width(); x += std::max(1, step.width()))
            painter.drawPixmap(x, y, tile);
    }
    update();
}

void TiledBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_drawing.isNull())
        painter.drawPixmap(0, 0, m_drawing);
    if (m_topRule) {
        painter.setPen(Qt::black);
        painter.drawLine(0, 0, width(), 0);
    }
}
