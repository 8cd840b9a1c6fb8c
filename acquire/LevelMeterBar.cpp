// SPDX-License-Identifier: GPL-3.0-or-later
#include "LevelMeterBar.h"

#include "LevelMeter.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

LevelMeterBar::LevelMeterBar(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills the whole rectangle, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LevelMeterBar::setLevels(double peakDb, double rmsDb)
{
    // Redrawn only for a change the eye can see: a steady voice costs
    // nothing.
    const auto step = [](double db) { return std::lround(db * 5); };
    // The levels are compared in steps of 0.2 dB: -12.0 and -12.08 both round to step -60, so
    // nothing is redrawn.
    if (step(peakDb) == step(m_peakDb) && step(rmsDb) == step(m_rmsDb))
        return;
    m_peakDb = peakDb;
    m_rmsDb = rmsDb;
    update();
}

void LevelMeterBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, QColor(32, 32, 32));
    // This maps -60 to 0 dB onto the widget's width; on a 240-pixel bar, -18 dB lands 168 pixels
    // in.
    const auto xOf = [&area](double db) {
        const double span = -LevelMeter::FloorDb;
        return area.left() + static_cast<int>((db - LevelMeter::FloorDb) / span * area.width());
    };
    QLinearGradient colours(area.topLeft(), area.topRight());
    colours.setColorAt(0.0, QColor(0, 170, 0));
    // The colour stops fall at 0.7, 0.8 and 0.9 of the width, for -18, -12 and -6 dB.
    colours.setColorAt((60.0 - 18.0) / 60.0, QColor(0, 200, 0));
    colours.setColorAt((60.0 - 12.0) / 60.0, QColor(230, 200, 0));
    colours.setColorAt((60.0 - 6.0) / 60.0, QColor(240, 140, 0));
    colours.setColorAt(1.0, QColor(230, 0, 0));
    const int rmsX = xOf(m_rmsDb);
    painter.fillRect(QRect(QPoint(area.left(), area.top() + 2), QPoint(rmsX, area.bottom() - 2)),
                     colours);
    painter.setPen(QPen(QColor(255, 255, 255), 2));
    // At 0 dB the peak line is pulled one pixel in, so the 2-pixel pen stays visible.
    const int peakX = std::min(xOf(m_peakDb), area.right() - 1);
    if (m_peakDb > LevelMeter::FloorDb)
        painter.drawLine(peakX, area.top() + 1, peakX, area.bottom() - 1);
    // Marks every 6 dB.
    painter.setPen(QColor(120, 120, 120));
    // This draws nine marks, from -54 to -6 dB.
    for (int db = -54; db < 0; db += 6)
        painter.drawLine(xOf(db), area.bottom() - 3, xOf(db), area.bottom());
}
