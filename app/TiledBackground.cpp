// SPDX-License-Identifier: GPL-3.0-or-later
#include "TiledBackground.h"

#include <QPainter>

TiledBackground::TiledBackground(QWidget* parent) : QWidget(parent) {}

void TiledBackground::tile(const QPixmap& tile, QSize step, const QColor& background)
{
    step = step.expandedTo(QSize(1, 1));
    m_cell = QPixmap();
    m_drawing = QPixmap();
    if (!tile.hasAlphaChannel()) {
        // Each opaque tile hides all of the ones before it that it overlaps,
        // so every step shows the top left of the picture, or the background
        // where the picture is smaller than the step.
        m_cell = QPixmap(step);
        m_cell.fill(background);
        QPainter(&m_cell).drawPixmap(0, 0, tile);
    } else {
        m_drawing = QPixmap(size());
        m_drawing.fill(background);
        QPainter painter(&m_drawing);
        for (int y = 0; y <= height(); y += step.height()) {
            for (int x = 0; x <= width(); x += step.width())
                painter.drawPixmap(x, y, tile);
        }
    }
    update();
}

void TiledBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_cell.isNull())
        painter.drawTiledPixmap(rect(), m_cell);
    else if (!m_drawing.isNull())
        painter.drawPixmap(0, 0, m_drawing);
    if (m_topRule) {
        painter.setPen(Qt::black);
        painter.drawLine(0, 0, width(), 0);
    }
}
