// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

// A window's client area showing a picture as tiles.
class TiledBackground : public QWidget {
    Q_OBJECT
public:
    explicit TiledBackground(QWidget* parent = nullptr);

    // Draws `tile` at its own size at every step, rows from the top and
    // tiles from the left, each covering what was drawn before it.
    void tile(const QPixmap& tile, QSize step, const QColor& background);
    // A one-pixel rule along the top edge.
    void setTopRule(bool on) { m_topRule = on; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // An opaque tile leaves every step the same: only one step's worth is
    // kept and repeated. A tile that shows through is drawn whole, once.
    QPixmap m_cell;
    QPixmap m_drawing;
    bool m_topRule = false;
};
